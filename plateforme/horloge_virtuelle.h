#pragma once

#include "plateforme/horloge.h"

#include <map>
#include <memory>

namespace plateforme {

// A clock for tests: time moves only when the test advances it, and due timers fire in time
// order (then in the order they were started), including timers started by other timers.
class HorlogeVirtuelle : public Horloge {
public:
    HorlogeVirtuelle();
    ~HorlogeVirtuelle() override;

    qint64 maintenant() const override { return instant; }
    int annee() const override { return anneeCourante; }
    std::unique_ptr<Minuterie> unique(qint64 delaiUs, std::function<void()> action) override;
    std::unique_ptr<Minuterie> periodique(qint64 periodeUs, std::function<void()> action) override;
    void differer(qint64 delaiUs, std::function<void()> action) override;

    // Moves time forward by `us`, firing every timer that falls due on the way.
    void avancer(qint64 us);
    void avancerMs(qint64 millisecondes) { avancer(millisecondes * 1000); }
    // The process stopped for `us` (a laptop's sleep, a SIGSTOP): time moves on and nothing fires;
    // at the next advance every overdue timer fires at once, late, as a real event loop fires them.
    void dormir(qint64 us) { instant += qMax<qint64>(0, us); }
    // Fires what is due now (replies of the channel are due on the next turn, at delay 0).
    void executerEnAttente() { avancer(0); }
    void fixerAnnee(int annee) { anneeCourante = annee; }
    std::size_t enAttente() const { return file.size(); }

private:
    struct Entree;
    friend class MinuterieVirtuelle;
    using Cle = std::pair<qint64, quint64>; // due instant, order of arming
    quint64 programmer(qint64 echeance, std::shared_ptr<Entree> entree);

    qint64 instant = 0;
    int anneeCourante = 2026;
    quint64 sequence = 0;
    std::map<Cle, std::shared_ptr<Entree>> file;
    std::shared_ptr<bool> vivante;
};

} // namespace plateforme
