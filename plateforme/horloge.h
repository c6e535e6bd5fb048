#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>

namespace plateforme {

// A running timer; destroying the handle cancels it.
class Minuterie {
public:
    virtual ~Minuterie() = default;
    virtual void annuler() = 0;
    virtual bool active() const = 0;
};

// Every interval of the program is read from this clock so tests can drive time by hand.
// Instants are microseconds from a monotonic source: a system clock set back changes no interval.
class Horloge {
public:
    virtual ~Horloge() = default;

    virtual qint64 maintenant() const = 0;
    // The local calendar year, read apart from the monotonic instants.
    virtual int annee() const = 0;

    virtual std::unique_ptr<Minuterie> unique(qint64 delaiUs, std::function<void()> action) = 0;
    virtual std::unique_ptr<Minuterie> periodique(qint64 periodeUs, std::function<void()> action) = 0;
    // A delayed call owned by the clock itself: it outlives whoever asked for it, so the action
    // must check that its owner is still alive.
    virtual void differer(qint64 delaiUs, std::function<void()> action) = 0;
};

// A bound on another party (a page's answer, a load). One that fires long after it was due means
// this process itself was not running (the machine slept, the process was stopped): the other
// party was stopped too and gets its whole time again, counted from the wake.
std::unique_ptr<Minuterie> borne(Horloge &horloge, qint64 delaiUs, std::function<void()> action);
// How late a timer may fire before its process is taken to have slept.
constexpr qint64 retardSommeilUs = 5'000'000;

constexpr qint64 ms(qint64 millisecondes) { return millisecondes * 1000; }
constexpr qint64 secondes(qint64 s) { return s * 1000 * 1000; }

// The program's clock: QTimer in precise mode and QElapsedTimer.
class HorlogeQt : public Horloge {
public:
    HorlogeQt();
    ~HorlogeQt() override;
    qint64 maintenant() const override;
    int annee() const override;
    std::unique_ptr<Minuterie> unique(qint64 delaiUs, std::function<void()> action) override;
    std::unique_ptr<Minuterie> periodique(qint64 periodeUs, std::function<void()> action) override;
    void differer(qint64 delaiUs, std::function<void()> action) override;

private:
    struct Prive;
    std::unique_ptr<Prive> d;
};

} // namespace plateforme
