#include "hote/appels.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace hote {

AppelsEnCours::AppelsEnCours(plateforme::Horloge &horloge) : horloge(horloge) {}

AppelsEnCours::~AppelsEnCours() { toutAnnuler(); }

std::pair<quint64, AppelsEnCours::Reponse> AppelsEnCours::ouvrir(qint64 delaiUs, std::function<void()> surDelai)
{
    const quint64 numero = prochain++;
    auto etat = std::make_shared<Etat>();
    Appel &appel = appels.emplace(numero, Appel{etat, delaiUs, std::move(surDelai), {}}).first->second;
    if (!suspendu)
        armer(numero, appel);
    return {numero, Reponse(etat)};
}

void AppelsEnCours::armer(quint64 numero, Appel &appel)
{
    // A sleep of the machine while the script is out is no hang: the page slept too.
    appel.delai = plateforme::borne(horloge, appel.delaiUs, [this, numero] {
        // The timer belongs to the entry: erasing the entry below destroys it, so keep what we need.
        const auto it = appels.find(numero);
        auto action = it != appels.end() ? it->second.surDelai : nullptr;
        repondre(numero, QVariant());
        if (action)
            action();
    });
}

void AppelsEnCours::suspendre()
{
    suspendu = true;
    for (auto &[numero, appel] : appels)
        appel.delai.reset();
}

void AppelsEnCours::reprendre()
{
    if (!suspendu)
        return;
    suspendu = false;
    for (auto &[numero, appel] : appels)
        armer(numero, appel);
}

AppelsEnCours::Reponse AppelsEnCours::repondue(QVariant valeur)
{
    auto etat = std::make_shared<Etat>();
    etat->valeur = std::move(valeur);
    return Reponse(etat);
}

void AppelsEnCours::repondre(quint64 numero, const QVariant &valeur)
{
    const auto it = appels.find(numero);
    if (it == appels.end())
        return;
    auto etat = it->second.etat;
    // Erasing cancels the timer; when the timer itself is calling, its action was copied first.
    appels.erase(it);
    livrer(etat, valeur);
}

void AppelsEnCours::toutAnnuler()
{
    auto restants = std::move(appels);
    appels.clear();
    for (auto &[numero, appel] : restants)
        livrer(appel.etat, QVariant());
}

void AppelsEnCours::livrer(const std::shared_ptr<Etat> &etat, const QVariant &valeur)
{
    if (etat->valeur)
        return;
    etat->valeur = valeur;
    // Resume on a later turn: the engine may be calling us from deep inside (a page's destructor).
    horloge.differer(0, [etat] {
        if (auto suite = std::exchange(etat->suite, {}))
            suite.resume();
    });
}

QVariant texteResultat(const QVariant &valeur)
{
    switch (valeur.typeId()) {
    case QMetaType::QString:
        return valeur;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: {
        const QJsonValue json = QJsonValue::fromVariant(valeur);
        if (json.isUndefined() || json.isNull() || (json.isDouble() && !std::isfinite(json.toDouble())))
            return {};
        // A document holds only arrays and objects: write the value inside one and drop the brackets.
        const QByteArray texte = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(texte.mid(1, texte.size() - 2));
    }
    default:
        return {};
    }
}

} // namespace hote
