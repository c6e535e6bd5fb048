#include "service-demo/options.h"

#include <gtest/gtest.h>

using namespace demo;

namespace {

OptionsLigne lireBien(const QStringList &arguments)
{
    const auto lu = lireOptions(arguments);
    if (const QString *erreur = std::get_if<QString>(&lu)) {
        ADD_FAILURE() << erreur->toStdString();
        return {};
    }
    return std::get<OptionsLigne>(lu);
}

} // namespace

TEST(OptionsService, ParDefautUnPortLibreEnMemoireSansFaute)
{
    const OptionsLigne o = lireBien({});
    EXPECT_EQ(o.service.port, 0);
    EXPECT_TRUE(o.service.dossierDonnees.isEmpty());
    EXPECT_TRUE(o.fichierPort.isEmpty());
    EXPECT_FALSE(o.service.fautes.muet);
    EXPECT_FALSE(o.service.fautes.muetCompte);
    EXPECT_EQ(o.service.fautes.lentMs, 0);
    EXPECT_EQ(o.service.refuserPendantMs, 0);
    EXPECT_FALSE(o.service.modeTest);
    EXPECT_FALSE(o.service.fautes.page.anime);
    EXPECT_EQ(o.service.iterations, iterationsParDefaut);
}

TEST(OptionsService, ToutesLesOptionsSousLeursDeuxFormes)
{
    for (const QStringList &arguments :
         {QStringList{"--port", "8080", "--fichier-port", "/tmp/p", "--donnees", "/tmp/d", "--lent", "250",
                      "--refuser-pendant", "3000", "--muet", "--muet-compte", "--test", "--anime",
                      "--rendu-differe"},
          QStringList{"--port=8080", "--fichier-port=/tmp/p", "--donnees=/tmp/d", "--lent=250",
                      "--refuser-pendant=3000", "--muet", "--muet-compte", "--test", "--anime",
                      "--rendu-differe"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const OptionsLigne o = lireBien(arguments);
        EXPECT_EQ(o.service.port, 8080);
        EXPECT_EQ(o.fichierPort, QStringLiteral("/tmp/p"));
        EXPECT_EQ(o.service.dossierDonnees, QStringLiteral("/tmp/d"));
        EXPECT_EQ(o.service.fautes.lentMs, 250);
        EXPECT_EQ(o.service.refuserPendantMs, 3000);
        EXPECT_TRUE(o.service.fautes.muet);
        EXPECT_TRUE(o.service.fautes.muetCompte);
        EXPECT_TRUE(o.service.modeTest);
        EXPECT_TRUE(o.service.fautes.page.anime);
        EXPECT_TRUE(o.service.fautes.page.renduDiffere);
    }
    EXPECT_TRUE(lireBien({"--aide"}).aide);
    EXPECT_EQ(lireBien({"--port", "1", "--port", "2"}).service.port, 2);
}

TEST(OptionsService, LignesRefuseesAvecUneExplication)
{
    const QStringList mauvaises[] = {
        {"--port"},
        {"--port", "abc"},
        {"--port", "-1"},
        {"--port", "65536"},
        {"--lent", "1.5"},
        {"--refuser-pendant", "86400001"},
        {"--donnees"},
        {"--fichier-port="},
        {"--muet=oui"},
        {"--inconnue"},
        {"gestion"},
    };
    for (const QStringList &arguments : mauvaises) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const auto lu = lireOptions(arguments);
        ASSERT_TRUE(std::holds_alternative<QString>(lu));
        EXPECT_FALSE(std::get<QString>(lu).isEmpty());
    }
}
