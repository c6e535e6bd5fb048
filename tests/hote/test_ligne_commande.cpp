// The command line read before anything starts: which words answer at once, and what they print.
#include "hote/ligne_commande.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using hote::DemandeLigneCommande;

// One row of the table below. The fields are filled by position, so their order matters, and nom
// is only printed beside a failed comparison to tell which row it was.
struct CasLigne {
    const char *nom;
    QStringList arguments; // after the program's own name
    DemandeLigneCommande attendue;
};

// The rows show the rule from both sides: the two exact words answer wherever they stand, the
// earlier one wins when both are given, and everything else gives lancer.
TEST(LigneCommande, SeulesAideEtVersionRepondentSansLancer)
{
    // The last rows demand whole, case-sensitive matches: "--help=1", "--VERSION" and an address
    // that ends in "--help" all launch. A refused address or an unknown option launches too, so
    // lancer does not mean that the arguments were valid.
    const std::vector<CasLigne> cas = {
        {"rien", {}, DemandeLigneCommande::lancer},
        {"aide", {QStringLiteral("--help")}, DemandeLigneCommande::aide},
        {"version", {QStringLiteral("--version")}, DemandeLigneCommande::version},
        {"aide apres l'adresse", {QStringLiteral("--adresse=http://localhost:8080"), QStringLiteral("--help")},
         DemandeLigneCommande::aide},
        {"aide apres une option inconnue", {QStringLiteral("--plein-ecran"), QStringLiteral("--help")},
         DemandeLigneCommande::aide},
        {"la premiere des deux", {QStringLiteral("--version"), QStringLiteral("--help")},
         DemandeLigneCommande::version},
        {"adresse seule", {QStringLiteral("--adresse=http://localhost:8080")}, DemandeLigneCommande::lancer},
        {"adresse refusee", {QStringLiteral("--adresse=https://ailleurs.example")}, DemandeLigneCommande::lancer},
        {"option inconnue", {QStringLiteral("--inconnue")}, DemandeLigneCommande::lancer},
        {"forme courte", {QStringLiteral("-h")}, DemandeLigneCommande::lancer},
        {"valeur collee", {QStringLiteral("--help=1")}, DemandeLigneCommande::lancer},
        {"majuscules", {QStringLiteral("--VERSION")}, DemandeLigneCommande::lancer},
        {"dans une adresse", {QStringLiteral("--adresse=http://localhost/--help")}, DemandeLigneCommande::lancer},
    };
    for (const CasLigne &c : cas) {
        // The name goes in front because the reader skips the first element. Without it the row
        // holding just "--help" would be skipped as a name and give lancer.
        const QStringList arguments = QStringList{QStringLiteral("korvalune")} + c.arguments;
        EXPECT_EQ(hote::lireLigneCommande(arguments), c.attendue) << c.nom;
    }
    // The program's own name is never taken for an option.
    EXPECT_EQ(hote::lireLigneCommande({QStringLiteral("--help")}), DemandeLigneCommande::lancer);
}

TEST(LigneCommande, LaVersionEstCelleDuProjet)
{
    // The version is joined by literal concatenation, so KORVA_VERSION_PROJET has to be a string
    // literal. The comparison covers every byte, the final newline included.
    EXPECT_EQ(hote::texteVersion(), QByteArray("KorvaLune " KORVA_VERSION_PROJET "\n"));
}

TEST(LigneCommande, LAideNommeLOptionEtLesVariables)
{
    const QString aide = QString::fromUtf8(hote::texteAide());
    EXPECT_TRUE(aide.startsWith(QStringLiteral("Utilisation : korvalune [--adresse=ADRESSE]\n")));
    for (const char *mot : {"--adresse=", "--help", "--version", "WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM",
                            "LANG", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "KORVA_TRACE"})
        EXPECT_TRUE(aide.contains(QLatin1String(mot))) << mot;
    // Typographic apostrophes only, and lines a terminal of 80 columns shows whole.
    EXPECT_FALSE(aide.contains(u'\''));
    // Decoding first makes this a count of characters: an "é" counts for one here, where its UTF-8
    // bytes would count for two. A line of 80 passes and one of 81 fails.
    for (const QString &ligne : aide.split(u'\n'))
        EXPECT_LE(ligne.size(), 80) << ligne.toStdString();
}

} // namespace
