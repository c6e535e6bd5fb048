/*
 * Runs a private cupsd and drives it through the CUPS command-line tools. `demarrer` comes first:
 * it writes the configuration and the printer description, sets CUPS_SERVER, starts the daemon and
 * waits for its port to accept a connection. The printer and queue methods then go through
 * `commande`, whose child processes inherit that variable and so reach this daemon. Printers
 * differ by the file their device writes to, and a failed command leaves its output in `erreur`.
 */
#include "tests/hote/spouleur_essai.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace essai {

namespace {

// A receipt printer's description: PDF in, PDF out through the spooler's own page filter (papers,
// copies), on A4 and on the 80 mm and 58 mm rolls.
const QByteArray descriptionTicket = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TICKET.PPD"
*Manufacturer: "Essai"
*Product: "(Ticket)"
*ModelName: "Imprimante de tickets"
*ShortNickName: "Imprimante de tickets"
*NickName: "Imprimante de tickets"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 pdftopdf"
*OpenUI *PageSize/Papier: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageSize X80MMY297MM/Rouleau 80 mm: "<</PageSize[227 842]>>setpagedevice"
*PageSize X58MMY297MM/Rouleau 58 mm: "<</PageSize[164 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*PageRegion X80MMY297MM/Rouleau 80 mm: "<</PageSize[227 842]>>setpagedevice"
*PageRegion X58MMY297MM/Rouleau 58 mm: "<</PageSize[164 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea X80MMY297MM/Rouleau 80 mm: "0 0 227 842"
*ImageableArea X58MMY297MM/Rouleau 58 mm: "0 0 164 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension X80MMY297MM/Rouleau 80 mm: "227 842"
*PaperDimension X58MMY297MM/Rouleau 58 mm: "164 842"
*DefaultFont: Courier
)PPD";

// Succeeds only if the whole content was accepted; a short write counts as a failure. An existing
// file is replaced, but a missing folder is not created.
bool ecrire(const QString &chemin, const QByteArray &contenu)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(contenu) == contenu.size();
}

// Listening on port 0 makes the system pick a free port. The listener closes when `s` goes out of
// scope, which leaves the number for cupsd to bind.
quint16 portLibre()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    return s.serverPort();
}

} // namespace

SpouleurEssai::SpouleurEssai() = default;

// The daemon is stopped before the members are destroyed, because `racine` deletes the folder that
// cupsd writes its logs and spool in. It gets 5 s to end by itself, then it is killed and given 2
// s more to be gone.
SpouleurEssai::~SpouleurEssai()
{
    if (cupsd) {
        cupsd->terminate();
        if (!cupsd->waitForFinished(5000))
            cupsd->kill();
        cupsd->waitForFinished(2000);
    }
}

bool SpouleurEssai::demarrer()
{
    // A non-empty value of this variable keeps the folder after the run, so the logs and produced
    // files can be read.
    racine.setAutoRemove(qEnvironmentVariableIsEmpty("KORVA_GARDER_SPOULEUR"));
    if (!racine.isValid()) {
        erreur = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir d(racine.path());
    for (const char *sous : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "log", "sortie"})
        d.mkpath(QLatin1String(sous));
    // cupsd runs its filters as "lp": they go through the folders and write the output.
    for (const char *sous : {"", "etc", "etc/ppd", "cache", "log", "sortie"})
        QFile::setPermissions(d.filePath(QLatin1String(sous)), QFileDevice::Permissions(0x7777));
    port = portLibre();
    const QString r = racine.path();
    // `arg` replaces all the %1 marks at once with the root folder. FileDevice must be on, because
    // cupsd otherwise refuses the file: devices that `ajouterVers` gives its printers.
    const QByteArray fichiers = QStringLiteral("ServerRoot %1/etc\nRequestRoot %1/spool\nTempDir %1/spool/tmp\n"
                                               "CacheDir %1/cache\nStateDir %1/cache\nErrorLog %1/log/error_log\n"
                                               "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                                               "FileDevice Yes\nUser lp\nGroup lp\nSystemGroup root\n")
                                    .arg(r)
                                    .toUtf8();
    // The policy asks for no authentication, so lpadmin and cupsdisable run without a password
    // prompt. PreserveJobHistory keeps finished jobs listed, which `travauxFinis` counts on.
    const QByteArray serveur = QStringLiteral("Listen 127.0.0.1:%1\nLogLevel info\nBrowsing No\nWebInterface No\n"
                                              "DefaultAuthType None\nPreserveJobHistory Yes\n"
                                              "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                              "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n")
                                   .arg(port)
                                   .toUtf8();
    if (!ecrire(d.filePath(QStringLiteral("etc/cups-files.conf")), fichiers)
        || !ecrire(d.filePath(QStringLiteral("etc/cupsd.conf")), serveur)
        || !ecrire(d.filePath(QStringLiteral("ticket.ppd")), descriptionTicket)) {
        erreur = QStringLiteral("cannot write the configuration");
        return false;
    }
    // This changes the environment of the whole test process and is not put back by the
    // destructor.
    qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
    cupsd = std::make_unique<QProcess>();
    cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // With -f the daemon stays in the foreground, so `cupsd` tracks the real process and can stop
    // it; a daemon that forked away would be out of reach.
    cupsd->start(QStringLiteral("cupsd"), {QStringLiteral("-f"), QStringLiteral("-c"), d.filePath(QStringLiteral("etc/cupsd.conf")),
                                           QStringLiteral("-s"), d.filePath(QStringLiteral("etc/cups-files.conf"))});
    if (!cupsd->waitForStarted(5000)) {
        erreur = QStringLiteral("cupsd did not start: ") + cupsd->errorString();
        return false;
    }
    // A started process may not be listening yet, so a connection is tried again for up to 10 s,
    // with at most 200 ms for one attempt.
    const bool repond = QTest::qWaitFor(
        [this] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        },
        10000);
    if (!repond) {
        // The process state and exit code tell a daemon that died from one that runs without
        // answering; its own output and the end of its log follow.
        erreur = QStringLiteral("cupsd does not answer on %1 (%2, %3): ").arg(port).arg(int(cupsd->state())).arg(cupsd->exitCode())
            + QString::fromLocal8Bit(cupsd->readAll()) + journal();
        return false;
    }
    return true;
}

// Runs a tool to its end and returns true only for a normal exit with code 0. `*sortie` is filled
// even when the tool reports an error. If it cannot start or takes over 20 s, both `*sortie` and
// `erreur` keep their previous values.
bool SpouleurEssai::commande(const QString &programme, const QStringList &arguments, QString *sortie)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programme, arguments);
    if (!p.waitForFinished(20000))
        return false;
    const QString texte = QString::fromLocal8Bit(p.readAll());
    if (sortie)
        *sortie = texte;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        erreur = programme + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") + texte;
        return false;
    }
    return true;
}

bool SpouleurEssai::ajouterVers(const QString &nom, const QString &description, const QString &sortie)
{
    // Here -E must follow -p: in that place it enables the printer and makes it accept jobs,
    // whereas before it the option asks for encryption.
    return commande(QStringLiteral("lpadmin"),
                    {QStringLiteral("-p"), nom, QStringLiteral("-E"), QStringLiteral("-D"), description, QStringLiteral("-v"),
                     QStringLiteral("file://") + sortie, QStringLiteral("-P"),
                     QDir(racine.path()).filePath(QStringLiteral("ticket.ppd"))});
}

bool SpouleurEssai::ajouter(const QString &nom, const QString &description, bool parDefaut)
{
    if (!ajouterVers(nom, description, fichierSortie(nom)))
        return false;
    // Making it the default is a second command; if that one fails, the printer still exists
    // although the result is false.
    return !parDefaut || commande(QStringLiteral("lpadmin"), {QStringLiteral("-d"), nom});
}

bool SpouleurEssai::ajouterEnPanne(const QString &nom, const QString &description)
{
    // A folder that does not exist: the spooler cannot open the device and stops the job.
    return ajouterVers(nom, description, QDir(racine.path()).filePath(QStringLiteral("absent/") + nom + QStringLiteral(".pdf")));
}

bool SpouleurEssai::retirer(const QString &nom) { return commande(QStringLiteral("lpadmin"), {QStringLiteral("-x"), nom}); }

// A disabled queue still accepts jobs but does not print them, so they remain for
// `travauxEnAttente` to count.
bool SpouleurEssai::suspendre(const QString &nom) { return commande(QStringLiteral("cupsdisable"), {nom}); }

int SpouleurEssai::travauxFinis(const QString &nom)
{
    QString sortie;
    // lpstat applies -W only to the -o that comes after it, so the order matters.
    if (!commande(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), nom}, &sortie))
        return -1;
    // lpstat prints a line for each job: three lines give 3 and empty output gives 0. A failed
    // command gives -1, so it cannot pass for an empty list.
    return int(sortie.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

int SpouleurEssai::travauxEnAttente(const QString &nom)
{
    QString sortie;
    if (!commande(QStringLiteral("lpstat"), {QStringLiteral("-o"), nom}, &sortie))
        return -1;
    return int(sortie.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

QString SpouleurEssai::fichierSortie(const QString &nom) const
{
    return QDir(racine.path()).filePath(QStringLiteral("sortie/") + nom + QStringLiteral(".pdf"));
}

QString SpouleurEssai::journal() const
{
    QFile f(QDir(racine.path()).filePath(QStringLiteral("log/error_log")));
    // Only the last 4000 bytes are kept, enough for a failure message; a log that cannot be opened
    // gives an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll().right(4000)) : QString();
}

} // namespace essai
