/*
 * Runs queued connections on threads that are created on demand up to a maximum, then reused;
 * beyond it, work waits in the queue for a thread to come free.
 */
#include "service-demo/file_taches.h"

namespace demo {

void FileTaches::enqueue(std::function<void()> tache)
{
    {
        std::lock_guard garde(verrou);
        taches.push_back(std::move(tache));
        // Queued work beyond the idle threads gets a thread of its own.
        if (taches.size() > libres && fils.size() < maximum)
            fils.emplace_back([this] { travailler(); });
    }
    reveil.notify_one();
}

void FileTaches::shutdown()
{
    {
        std::lock_guard garde(verrou);
        fin = true;
    }
    reveil.notify_all();
    for (std::thread &f : fils)
        f.join();
}

void FileTaches::travailler()
{
    for (;;) {
        std::function<void()> tache;
        {
            std::unique_lock verrouille(verrou);
            ++libres;
            reveil.wait(verrouille, [this] { return !taches.empty() || fin; });
            --libres;
            // Reached empty only when fin is set, so work queued before shutdown() is still run
            // before the threads leave.
            if (taches.empty())
                return;
            tache = std::move(taches.front());
            taches.pop_front();
        }
        // Run without the lock, so a long task does not block the queue.
        tache();
    }
}

} // namespace demo
