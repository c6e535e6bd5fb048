/*
 * Implements the real clock on Qt timers, and a bound that tolerates a sleeping process on top of
 * any clock. Callers give microseconds, which are converted to the whole milliseconds QTimer
 * takes. Timers returned as handles stop when the handle goes, while a deferred call has no handle
 * and cannot be cancelled.
 */
#include "plateforme/horloge.h"

#include <QDate>
#include <QElapsedTimer>
#include <QTimer>

namespace plateforme {

namespace {

// 1 us gives 1 ms and 1500 us gives 2 ms; zero and negative delays give 0.
int millisecondesPour(qint64 us)
{
    // Round up so a timer never fires before its bound in microseconds.
    const qint64 msArrondies = (qMax<qint64>(0, us) + 999) / 1000;
    // Capped before the cast, since a longer delay would not fit in an int.
    return int(qMin<qint64>(msArrondies, std::numeric_limits<int>::max()));
}

class MinuterieQt : public Minuterie {
public:
    MinuterieQt(qint64 us, bool repetee, std::function<void()> action)
    {
        minuterie.setTimerType(Qt::PreciseTimer);
        minuterie.setSingleShot(!repetee);
        QObject::connect(&minuterie, &QTimer::timeout, [action = std::move(action)] {
            // Keep a copy: the action may destroy this timer.
            auto copie = action;
            copie();
        });
        minuterie.start(millisecondesPour(us));
    }
    void annuler() override { minuterie.stop(); }
    bool active() const override { return minuterie.isActive(); }

private:
    QTimer minuterie;
};

// A one-shot timer that starts over when it fires more than retardSommeilUs late. With a delay of
// 2 s due at 12 s, firing at 12.3 s runs the action, but firing at 20 s is 8 s late and sets a new
// due time of 22 s.
class Borne : public Minuterie {
public:
    Borne(Horloge &horloge, qint64 delaiUs, std::function<void()> action)
        : horloge(horloge), delaiUs(delaiUs), action(std::move(action))
    {
        armer();
    }
    void annuler() override { interne.reset(); }
    bool active() const override { return interne && interne->active(); }

private:
    void armer()
    {
        echeance = horloge.maintenant() + delaiUs;
        interne = horloge.unique(delaiUs, [this] {
            if (horloge.maintenant() - echeance > retardSommeilUs) {
                // This replaces the inner timer from within its own callback, which relies on the
                // clock running a copy of the action.
                armer();
                return;
            }
            // The action may destroy this bound: nothing of it is read after.
            auto copie = action;
            copie();
        });
    }

    Horloge &horloge;
    qint64 delaiUs;
    std::function<void()> action;
    qint64 echeance = 0;
    std::unique_ptr<Minuterie> interne;
};

} // namespace

std::unique_ptr<Minuterie> borne(Horloge &horloge, qint64 delaiUs, std::function<void()> action)
{
    return std::make_unique<Borne>(horloge, delaiUs, std::move(action));
}

struct HorlogeQt::Prive {
    QElapsedTimer depart;
};

HorlogeQt::HorlogeQt() : d(std::make_unique<Prive>()) { d->depart.start(); }
HorlogeQt::~HorlogeQt() = default;

// Counted from the construction of this clock, so instants from two clocks cannot be compared.
qint64 HorlogeQt::maintenant() const { return d->depart.nsecsElapsed() / 1000; }

int HorlogeQt::annee() const { return QDate::currentDate().year(); }

std::unique_ptr<Minuterie> HorlogeQt::unique(qint64 delaiUs, std::function<void()> action)
{
    return std::make_unique<MinuterieQt>(delaiUs, false, std::move(action));
}

std::unique_ptr<Minuterie> HorlogeQt::periodique(qint64 periodeUs, std::function<void()> action)
{
    // A period of 0 would make a 0 ms timer, which fires on every pass of the event loop.
    return std::make_unique<MinuterieQt>(qMax<qint64>(periodeUs, 1000), true, std::move(action));
}

void HorlogeQt::differer(qint64 delaiUs, std::function<void()> action)
{
    QTimer::singleShot(millisecondesPour(delaiUs), Qt::PreciseTimer, std::move(action));
}

} // namespace plateforme
