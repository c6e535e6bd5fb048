#pragma once

#include <QString>

#include <string>

namespace demo {

// Variants the end-to-end tests need: a page that keeps repainting, and a shell that appears only
// on an animation frame (so a page held hidden never shows it).
struct OptionsPage {
    bool anime = false;
    bool renduDiffere = false;
    std::string script; // a test's own script, run at the end of the body
};

// The signed-out page: a log-in form (class "login"), mostly for a person trying the service in a
// browser; the program signs in on its own screen.
std::string pageConnexion(const OptionsPage &options);
// The shop's shell (class "shell"): its name, a theme switch and a download link.
std::string pageBoutique(const QString &nom, const OptionsPage &options);
std::string exportVentes();

QString echapperHtml(const QString &texte);

} // namespace demo
