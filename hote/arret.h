#pragma once

namespace hote {

// A stop asked by the system (SIGTERM when the desktop session ends, SIGHUP, Ctrl+C in a terminal)
// ends the program the way closing its window does: the web profile writes its session, the
// window its place. Without this the process died on the spot and the next start asked the user
// to log in again. Call once, after the application object exists.
void arreterProprementSurSignal();

} // namespace hote
