/*
 * Simulates time with a queue sorted by due instant, which avancer empties up to its target while
 * moving the current instant along. An entry is shared between the queue and the timer's handle,
 * so either may go first. Deferred calls use the same queue without a handle.
 */
#include "plateforme/horloge_virtuelle.h"

namespace plateforme {

// armee tells whether the entry is in the queue under cle; annulee is final, and a cancelled entry
// is not armed again.
struct HorlogeVirtuelle::Entree {
    std::function<void()> action;
    qint64 periode = 0; // 0: one-shot
    bool annulee = false;
    bool armee = false;
    Cle cle{};
};

class MinuterieVirtuelle : public Minuterie {
public:
    MinuterieVirtuelle(HorlogeVirtuelle *horloge, std::shared_ptr<HorlogeVirtuelle::Entree> entree)
        : horloge(horloge), vivante(horloge->vivante), entree(std::move(entree))
    {
    }
    ~MinuterieVirtuelle() override { annuler(); }
    void annuler() override
    {
        if (entree->annulee)
            return;
        entree->annulee = true;
        // The shared flag turns false when the clock is destroyed, so a handle that outlives it
        // does not touch the queue.
        if (*vivante && entree->armee)
            horloge->file.erase(entree->cle);
        entree->armee = false;
    }
    bool active() const override { return !entree->annulee && entree->armee; }

private:
    HorlogeVirtuelle *horloge;
    std::shared_ptr<bool> vivante;
    std::shared_ptr<HorlogeVirtuelle::Entree> entree;
};

HorlogeVirtuelle::HorlogeVirtuelle() : vivante(std::make_shared<bool>(true)) {}

HorlogeVirtuelle::~HorlogeVirtuelle() { *vivante = false; }

quint64 HorlogeVirtuelle::programmer(qint64 echeance, std::shared_ptr<Entree> entree)
{
    // The sequence number keeps keys unique and sorts ties: two timers due at 5000 get (5000, 0)
    // and (5000, 1) and fire in that order.
    const Cle cle{echeance, sequence++};
    entree->cle = cle;
    entree->armee = true;
    file.emplace(cle, std::move(entree));
    return cle.second;
}

std::unique_ptr<Minuterie> HorlogeVirtuelle::unique(qint64 delaiUs, std::function<void()> action)
{
    auto entree = std::make_shared<Entree>();
    entree->action = std::move(action);
    programmer(instant + qMax<qint64>(0, delaiUs), entree);
    return std::make_unique<MinuterieVirtuelle>(this, entree);
}

std::unique_ptr<Minuterie> HorlogeVirtuelle::periodique(qint64 periodeUs, std::function<void()> action)
{
    auto entree = std::make_shared<Entree>();
    entree->action = std::move(action);
    // The floor matters because avancer reads a period of 0 as one-shot.
    entree->periode = qMax<qint64>(1, periodeUs);
    programmer(instant + entree->periode, entree);
    return std::make_unique<MinuterieVirtuelle>(this, entree);
}

void HorlogeVirtuelle::differer(qint64 delaiUs, std::function<void()> action)
{
    auto entree = std::make_shared<Entree>();
    entree->action = std::move(action);
    programmer(instant + qMax<qint64>(0, delaiUs), entree);
}

void HorlogeVirtuelle::avancer(qint64 us)
{
    const qint64 cible = instant + qMax<qint64>(0, us);
    // The head is read again on each pass, so a timer started by an action fires in this same
    // advance if it is due by the target.
    while (!file.empty() && file.begin()->first.first <= cible) {
        auto noeud = file.extract(file.begin());
        auto entree = noeud.mapped();
        // The entry has left the queue, so a cancel from its own action must not try to erase it.
        entree->armee = false;
        instant = qMax(instant, noeud.key().first); // overdue after a sleep: fired late, not back in time
        // Rearmed before the action runs, so that the action can cancel the next round. The period
        // counts from the current instant: with a period of 10 and a sleep until 35, it fires once
        // at 35, then at 45, without catching up on 20 and 30.
        if (entree->periode > 0)
            programmer(instant + entree->periode, entree);
        auto action = entree->action; // the action may cancel or destroy its own timer
        action();
    }
    instant = cible;
}

} // namespace plateforme
