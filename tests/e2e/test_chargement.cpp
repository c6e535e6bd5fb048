// Loading the service's page with the real program: a service that comes back by itself after a
// spell of error answers, and a page in the desktop's language.
#include "tests/e2e/banc.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>

namespace e2e {
namespace {

void pause(int ms) { QThread::msleep(ulong(ms)); }

class Chargement : public E2E {};

// The service is down when the program starts (the offline notice), then answers /gestion with
// an error for 20 s, then serves its page. Nobody touches anything: the offline notice stays
// through the error answers, and the account screen shows by itself soon after the service is
// back.
TEST_F(Chargement, LeServiceRevientSeulApresUneMaintenance)
{
    for (const int statut : {404, 503}) {
        SCOPED_TRACE(statut);
        Service service;
        ASSERT_TRUE(service.enMarche());
        service.tuer(); // its port now refuses connections
        Programme programme(dossiers, service.adresse());
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran horsLigne"))) << programme.resume().toStdString();
        const qsizetype horsLigne = programme.lu();
        ASSERT_TRUE(service.redemarrer({QStringLiteral("--maintenance"), QStringLiteral("%1:20").arg(statut)}));

        // The service's own account: the program's first load met the error, and how long is left.
        QElapsedTimer montre;
        montre.start();
        std::optional<qint64> normalA;
        while (!normalA && montre.elapsed() < attenteEcranMs && programme.enMarche()) {
            if (const auto etat = service.etat(); etat && etat->value(QStringLiteral("maintenanceServies")).toInt() > 0)
                normalA = montre.elapsed() + etat->value(QStringLiteral("maintenanceRestante")).toInteger();
            else
                pause(100);
        }
        ASSERT_TRUE(normalA.has_value()) << "the program never asked for the page again\n"
                                         << programme.resume().toStdString();
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
        EXPECT_LE(montre.elapsed() - *normalA, 15'000) << "the account screen came too late";
        // "pret" comes a moment before the probe reads the page's phase: "boutique" may pass by.
        QStringList entre = programme.trace().mid(horsLigne, programme.lu() - horsLigne - 1);
        entre.removeOne(QStringLiteral("ecran boutique"));
        EXPECT_EQ(entre, QStringList()) << "another screen came between the offline notice and the account screen";
        const auto etat = service.etat();
        ASSERT_TRUE(etat.has_value());
        EXPECT_GE(etat->value(QStringLiteral("maintenanceServies")).toInt(), 2)
            << "the program stopped retrying after the first error answer";
        EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    }
}

// The environment of a desktop in `langue` ("fr_FR"), with nothing else to say otherwise. When the
// system lacks that locale, it is made for the program alone; nothing if that fails too.
std::optional<QHash<QString, QString>> bureau(const QString &langue, const QString &dossierLocales)
{
    QHash<QString, QString> variables{{QStringLiteral("LANG"), langue + QStringLiteral(".UTF-8")},
                                      {QStringLiteral("LANGUAGE"), QString()},
                                      {QStringLiteral("LC_ALL"), QString()},
                                      {QStringLiteral("LC_MESSAGES"), QString()},
                                      {QStringLiteral("LC_NUMERIC"), QString()}};
    const auto installees = outil(QStringLiteral("locale"), {QStringLiteral("-a")});
    if (installees && installees->toLower().split('\n').contains((langue + QStringLiteral(".utf8")).toLower().toLatin1()))
        return variables;
    const QString cible = dossierLocales + QLatin1Char('/') + langue + QStringLiteral(".UTF-8");
    QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), langue, QStringLiteral("-c"),
                                                    QStringLiteral("-f"), QStringLiteral("UTF-8"), cible});
    if (!QDir(cible).exists())
        return std::nullopt;
    variables.insert(QStringLiteral("LOCPATH"), dossierLocales);
    return variables;
}

// What the page reads of its language, how it writes a number, and what its requests say, on a
// French desktop and on an English one (the program keeps its own toolkit in English).
TEST_F(Chargement, LaPageParleLaLangueDuBureau)
{
    QTemporaryDir dossier;
    ASSERT_TRUE(dossier.isValid());
    const QString script = dossier.filePath(QStringLiteral("rapport.js"));
    QFile fichier(script);
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(R"((function () {
  var x = new XMLHttpRequest();
  x.open('POST', '/_test/rapport');
  x.setRequestHeader('Content-Type', 'application/json');
  x.send(JSON.stringify({langue: navigator.language, langues: navigator.languages,
                         nombre: (1234.5).toLocaleString()}));
})();
)");
    fichier.close();

    struct Cas {
        const char *langue;
        const char *navigateur;
        QStringList langues;
        QString nombre;
    };
    const std::vector<Cas> cas = {
        // French groups digits with a narrow no-break space.
        {"fr_FR", "fr-FR", {QStringLiteral("fr-FR"), QStringLiteral("fr")}, QStringLiteral("1\u202F234,5")},
        {"en_US", "en-US", {QStringLiteral("en-US"), QStringLiteral("en")}, QStringLiteral("1,234.5")},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.langue);
        const auto variables = bureau(QString::fromLatin1(c.langue), dossier.path());
        ASSERT_TRUE(variables.has_value()) << "no " << c.langue << ".UTF-8 locale (scripts/installer-dependances.sh makes it)";
        Service service({QStringLiteral("--script"), script});
        Programme programme(dossiers, service.adresse(), {}, *variables);
        ASSERT_TRUE(programme.attendre(QStringLiteral("ecran compte"))) << programme.resume().toStdString();
        std::optional<QJsonObject> rapport;
        QElapsedTimer montre;
        montre.start();
        while (!(rapport = service.rapport()) && montre.elapsed() < attenteOutilMs)
            pause(100);
        ASSERT_TRUE(rapport.has_value()) << "the page's report never came";
        const QJsonObject page = QJsonDocument::fromJson(rapport->value(QStringLiteral("corps")).toString().toUtf8()).object();
        EXPECT_EQ(page.value(QStringLiteral("langue")).toString(), QString::fromLatin1(c.navigateur));
        EXPECT_EQ(page.value(QStringLiteral("langues")).toVariant().toStringList(), c.langues);
        EXPECT_EQ(page.value(QStringLiteral("nombre")).toString(), c.nombre);
        const QString entete = c.langues.join(QLatin1Char(','));
        EXPECT_EQ(rapport->value(QStringLiteral("langues")).toString(), entete) << "the page's request";
        EXPECT_EQ(rapport->value(QStringLiteral("languesPage")).toString(), entete) << "the page itself";
        EXPECT_EQ(lignesInattendues(programme.erreurs()), QStringList());
        EXPECT_TRUE(programme.fermer()) << programme.resume().toStdString();
    }
}

} // namespace
} // namespace e2e
