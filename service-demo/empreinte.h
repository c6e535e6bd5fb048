#pragma once

#include <QByteArray>
#include <QString>

namespace demo {

// Access codes are kept only as PBKDF2-HMAC-SHA256 digests with a random salt per shop.
struct Empreinte {
    QByteArray sel;
    QByteArray valeur;
    int iterations = 0;
};

// Enough rounds that a stolen file costs real work per guess; a log-in still answers in well
// under a second on a small machine.
inline constexpr int iterationsParDefaut = 600000;
inline constexpr int longueurSel = 16;
inline constexpr int longueurEmpreinte = 32;

QByteArray deriver(const QByteArray &secret, const QByteArray &sel, int iterations,
                   int longueur = longueurEmpreinte);
// From the operating system's generator: salts and session tokens must not be guessable.
QByteArray octetsAleatoires(int nombre);
// Takes as long whatever the first differing byte is, so timing reveals nothing.
bool egauxTempsConstant(const QByteArray &a, const QByteArray &b);

// The code is taken in its composed Unicode form, so an accent typed either way gives one digest.
Empreinte empreindre(const QString &code, int iterations);
bool verifier(const QString &code, const Empreinte &empreinte);

} // namespace demo
