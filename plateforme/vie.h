#pragma once

#include <memory>

namespace plateforme {

// Liveness token: an owner keeps a Vie; callbacks and coroutines that may outlive it keep a
// Temoin and check it after every fire and every co_await.
class Vie {
public:
    using Temoin = std::shared_ptr<const bool>;
    Vie() : drapeau(std::make_shared<bool>(true)) {}
    Vie(const Vie &) = delete;
    Vie &operator=(const Vie &) = delete;
    ~Vie() { *drapeau = false; }
    Temoin temoin() const { return drapeau; }
    void terminer() { *drapeau = false; }
    bool vivante() const { return *drapeau; }

private:
    std::shared_ptr<bool> drapeau;
};

inline bool vivant(const Vie::Temoin &temoin) { return temoin && *temoin; }

} // namespace plateforme
