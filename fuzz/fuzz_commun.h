#pragma once

#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// One application object per fuzzing process; Qt's string and JSON code needs none, but the
// settings code asks for standard paths.
inline void preparerFuzz()
{
    static int argc = 1;
    static char nom[] = "fuzz";
    static char *argv[] = {nom, nullptr};
    static QCoreApplication application(argc, argv);
}

inline QString texteDe(const uint8_t *donnees, size_t taille)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(donnees), qsizetype(taille));
}

// A property that must hold: stop the run loudly so libFuzzer keeps the input.
#define EXIGER(condition)                                                                                     \
    do {                                                                                                       \
        if (!(condition))                                                                                      \
            std::abort();                                                                                      \
    } while (0)
