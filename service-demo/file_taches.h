#pragma once

#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace demo {

// One thread per connection being served, started as needed: a held request must never keep
// another one (or the test switches) waiting for a free thread.
class FileTaches final : public httplib::TaskQueue {
public:
    explicit FileTaches(size_t maximum) : maximum(maximum) {}

    void enqueue(std::function<void()> tache) override;
    // Called once the server accepts no more connections: lets queued work finish, then joins.
    void shutdown() override;

private:
    void travailler();

    const size_t maximum;
    std::mutex verrou;
    std::condition_variable reveil;
    std::deque<std::function<void()>> taches;
    std::vector<std::thread> fils;
    size_t libres = 0;
    bool fin = false;
};

} // namespace demo
