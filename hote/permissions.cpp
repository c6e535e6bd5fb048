/*
 * Decides what a page may use, keeps the user's answers and builds the dialog that asks for them.
 * Answers are stored in the settings per origin, then per device, as true or false; decider reads
 * what retenir wrote, so both must build the same key with texteOrigine. The dialog stores nothing
 * itself: it hands the answer to its callback.
 */
#include "hote/permissions.h"

#include "apparence/couleurs.h"
#include "apparence/palette.h"
#include "hote/reglages.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hote {

QString texteOrigine(const QUrl &origine)
{
    return origine.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::StripTrailingSlash);
}

namespace {

// The devices a permission covers, as kept in the settings; none for what is never asked.
QStringList appareils(Permission permission)
{
    // The pair is kept as two separate devices, so answers given one at a time also serve a
    // request for both.
    switch (permission) {
    case Permission::camera:
        return {QStringLiteral("camera")};
    case Permission::micro:
        return {QStringLiteral("micro")};
    case Permission::cameraEtMicro:
        return {QStringLiteral("camera"), QStringLiteral("micro")};
    default:
        return {};
    }
}

} // namespace

DecisionPermission Permissions::decider(const QUrl &service, const QUrl &origine, Permission permission) const
{
    // Comes before everything else, so another origin is refused even for notifications, which are
    // otherwise granted without a look at the settings.
    if (!memeOrigine(service, origine))
        return DecisionPermission::refusee;
    if (permission == Permission::notifications)
        return DecisionPermission::accordee;
    const QStringList demandes = appareils(permission);
    if (demandes.isEmpty())
        return DecisionPermission::refusee;
    // A damaged file reads as nothing remembered: the user is asked again.
    const QJsonObject retenues = reglages.valeur(clePermissions).toObject().value(texteOrigine(origine)).toObject();
    // One remembered refusal settles it, and a grant needs a yes for each device. With the camera
    // accepted and nothing kept for the microphone, a request for both asks the user; with the
    // microphone refused, it is refused. A missing value equals neither true nor false, so it
    // leads to the question.
    bool toutesAccordees = true;
    for (const QString &appareil : demandes) {
        const QJsonValue reponse = retenues.value(appareil);
        if (reponse == QJsonValue(false))
            return DecisionPermission::refusee;
        toutesAccordees = toutesAccordees && reponse == QJsonValue(true);
    }
    return toutesAccordees ? DecisionPermission::accordee : DecisionPermission::demander;
}

void Permissions::retenir(const QUrl &origine, Permission permission, bool accordee)
{
    const QString cle = texteOrigine(origine);
    const QStringList demandes = appareils(permission);
    if (demandes.isEmpty() || cle.size() > longueurOrigineMaximale)
        return;
    QJsonObject toutes = reglages.valeur(clePermissions).toObject();
    // The limit stops new origins only: one already kept can still change its answers when 20 are
    // stored.
    if (!toutes.contains(cle) && toutes.size() >= originesRetenuesMaximum)
        return; // answered all the same, only not kept
    // Starts from what the origin already has, so an answer for the microphone leaves the camera's
    // alone. These JSON objects are copies: without the two writes back below, nothing would be
    // kept.
    QJsonObject retenues = toutes.value(cle).toObject();
    for (const QString &appareil : demandes)
        retenues.insert(appareil, accordee);
    toutes.insert(cle, retenues);
    reglages.ecrireValeur(clePermissions, toutes);
}

QString questionPermission(const QUrl &origine, Permission permission)
{
    QString quoi;
    switch (permission) {
    case Permission::camera:
        quoi = QStringLiteral("votre caméra");
        break;
    case Permission::micro:
        quoi = QStringLiteral("votre micro");
        break;
    // Stands for the pair: decider asks for nothing beyond the camera, the microphone or both.
    default:
        quoi = QStringLiteral("votre caméra et votre micro");
        break;
    }
    // Both texts go in with one call, so a percent sequence inside the origin is not taken for a
    // placeholder.
    return QStringLiteral("%1 veut utiliser %2. L’autoriser ?").arg(texteOrigine(origine), quoi);
}

QString questionTelechargements(const QUrl &origine)
{
    return QStringLiteral("%1 veut enregistrer des fichiers sans que vous l’ayez demandé. Autoriser les "
                          "téléchargements automatiques ?")
        .arg(texteOrigine(origine));
}

// Returns before the user answers, so whatever depends on the answer belongs in `suite`. The
// dialog deletes itself once closed, and the callback lives in its connection until then.
void dialoguePermission(const QString &question, QWidget *parent, std::function<void(bool)> suite,
                        const korva::Palette *palette)
{
    auto *dialogue = new QDialog(parent);
    if (palette) {
        // The account card's colours: the refusal outlined, the grant in the main colour.
        const auto nom = korva::pourFeuilleDeStyle;
        dialogue->setStyleSheet(
            QStringLiteral("QDialog{background:%1;}QLabel{color:%2;font-size:15px;}"
                           "QPushButton{border-radius:12px;padding:9px 18px;font-weight:600;}"
                           "QPushButton#refuser{background:transparent;color:%2;border:1px solid %3;}"
                           "QPushButton#autoriser{background:%4;color:%5;border:1px solid %4;}"
                           "QPushButton:focus{border:2px solid %6;}")
                .arg(nom(palette->carte), nom(palette->texte), nom(palette->bordure), nom(palette->primaire),
                     nom(palette->surPrimaire), korva::accentVif(*palette).name()));
    }
    dialogue->setAttribute(Qt::WA_DeleteOnClose);
    dialogue->setWindowModality(Qt::WindowModal);
    dialogue->setWindowTitle(QStringLiteral("Autorisation"));
    auto *texte = new QLabel(question, dialogue);
    // The question carries an origin: left to guess, the label could render it as rich text.
    texte->setTextFormat(Qt::PlainText);
    texte->setWordWrap(true);
    auto *refuser = new QPushButton(QStringLiteral("Refuser"), dialogue);
    auto *autoriser = new QPushButton(QStringLiteral("Autoriser"), dialogue);
    // The style sheet above picks the buttons by these names; the two must match.
    refuser->setObjectName(QStringLiteral("refuser"));
    autoriser->setObjectName(QStringLiteral("autoriser"));
    // Enter must not grant a device by accident.
    refuser->setDefault(true);
    QObject::connect(refuser, &QPushButton::clicked, dialogue, &QDialog::reject);
    QObject::connect(autoriser, &QPushButton::clicked, dialogue, &QDialog::accept);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(refuser);
    boutons->addWidget(autoriser);
    auto *colonne = new QVBoxLayout(dialogue);
    colonne->setContentsMargins(24, 22, 24, 20);
    colonne->setSpacing(18);
    texte->setMinimumWidth(380);
    colonne->addWidget(texte);
    colonne->addLayout(boutons);
    // Both buttons, Escape and the window's close button end here; only accept gives true.
    QObject::connect(dialogue, &QDialog::finished, dialogue,
                     [suite = std::move(suite)](int resultat) { suite(resultat == QDialog::Accepted); });
    dialogue->open();
}

} // namespace hote
