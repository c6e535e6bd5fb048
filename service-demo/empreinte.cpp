/*
 * Turns access codes into salted digests and checks codes against them. empreindre() draws a salt
 * and derives the digest; verifier() repeats the derivation with the stored salt, rounds and
 * length, then compares in constant time. Both normalise the code through octetsDuCode(), so
 * changing that step would invalidate stored digests of codes it encodes differently.
 */
#include "service-demo/empreinte.h"

#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>
#include <vector>

namespace demo {

namespace {

QByteArray octetsDuCode(const QString &code)
{
    return code.normalized(QString::NormalizationForm_C).toUtf8();
}

} // namespace

QByteArray deriver(const QByteArray &secret, const QByteArray &sel, int iterations, int longueur)
{
    // A bad count throws here instead of yielding a digest; verifier() filters such records first
    // and answers false.
    if (iterations < 1 || longueur < 1)
        throw std::invalid_argument("derivation sans tour ni longueur");
    QByteArray sortie(longueur, Qt::Uninitialized);
    const int fait = PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
                                       reinterpret_cast<const unsigned char *>(sel.constData()),
                                       static_cast<int>(sel.size()), iterations, EVP_sha256(),
                                       longueur, reinterpret_cast<unsigned char *>(sortie.data()));
    if (fait != 1)
        throw std::runtime_error("derivation impossible");
    return sortie;
}

QByteArray octetsAleatoires(int nombre)
{
    // Rounded up to whole 32-bit words: 16 bytes take 4 words, 17 take 5, and the surplus bytes
    // are cut off below.
    std::vector<quint32> mots(static_cast<size_t>((nombre + 3) / 4));
    QRandomGenerator::system()->fillRange(mots.data(), static_cast<qsizetype>(mots.size()));
    return QByteArray(reinterpret_cast<const char *>(mots.data()), nombre);
}

bool egauxTempsConstant(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<size_t>(a.size())) == 0;
}

Empreinte empreindre(const QString &code, int iterations)
{
    Empreinte e;
    e.sel = octetsAleatoires(longueurSel);
    e.iterations = iterations;
    e.valeur = deriver(octetsDuCode(code), e.sel, iterations);
    return e;
}

bool verifier(const QString &code, const Empreinte &empreinte)
{
    if (empreinte.iterations < 1 || empreinte.valeur.isEmpty())
        return false;
    // The length follows the stored digest, so one of another size than longueurEmpreinte can
    // still be checked.
    const QByteArray calcul = deriver(octetsDuCode(code), empreinte.sel, empreinte.iterations,
                                      static_cast<int>(empreinte.valeur.size()));
    return egauxTempsConstant(calcul, empreinte.valeur);
}

} // namespace demo
