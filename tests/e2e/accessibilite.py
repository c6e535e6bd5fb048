#!/usr/bin/python3
"""Drives the program through its accessibility tree, as a screen reader would: for desktops
where the test can send no input events (a headless Wayland compositor).

    accessibilite.py saisir <accessible name> <text>   puts the text in that field
    accessibilite.py presser <accessible name>         activates that button
    accessibilite.py arbre                             prints the tree
    accessibilite.py trouver <role> <accessible name>  waits until a node of that role and name shows
    accessibilite.py focalise <role> <accessible name> [seconds]
                                                    waits until that node shows with the keyboard focus

Exit status 0 when done, 1 when the program or the control was not found in time."""

import sys
import time

import pyatspi

PROGRAMME = "KorvaLune"


def programme():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == PROGRAMME:
            return app
    return None


def chercher(noeud, nom, roles, pages, profondeur=0, etat=pyatspi.STATE_SHOWING):
    if profondeur > 30:
        return None
    try:
        role = noeud.getRoleName()
        etats = noeud.getState()
        if noeud.name == nom and role in roles and etats.contains(pyatspi.STATE_SHOWING) and etats.contains(etat):
            return noeud
        # The shop page waits under the program's screens with a form of the same names: the
        # program's own controls are looked for outside it.
        if not pages and role.startswith("document"):
            return None
        enfants = [noeud.getChildAtIndex(i) for i in range(noeud.childCount)]
    except Exception:  # a control that went away while we looked
        return None
    for enfant in enfants:
        if enfant is not None:
            trouve = chercher(enfant, nom, roles, pages, profondeur + 1, etat)
            if trouve is not None:
                return trouve
    return None


def attendre(nom, roles, pages=False, secondes=60, etat=pyatspi.STATE_SHOWING):
    fin = time.monotonic() + secondes
    while time.monotonic() < fin:
        app = programme()
        if app is not None:
            controle = chercher(app, nom, roles, pages, etat=etat)
            if controle is not None:
                return controle
        time.sleep(0.3)
    return None


def afficher(noeud, profondeur=0):
    print("  " * profondeur + f"{noeud.getRoleName()} {noeud.name!r}")
    for i in range(noeud.childCount):
        enfant = noeud.getChildAtIndex(i)
        if enfant is not None:
            afficher(enfant, profondeur + 1)


def main(arguments):
    if arguments[:1] == ["arbre"]:
        app = programme()
        if app is None:
            return 1
        afficher(app)
        return 0
    if len(arguments) == 3 and arguments[0] == "saisir":
        champ = attendre(arguments[1], {"text", "password text"})
        if champ is None:
            return 1
        champ.queryComponent().grabFocus()
        champ.queryEditableText().setTextContents(arguments[2])
        return 0
    if len(arguments) == 2 and arguments[0] == "presser":
        bouton = attendre(arguments[1], {"push button", "radio button"})
        if bouton is None:
            return 1
        bouton.queryAction().doAction(0)
        return 0
    if len(arguments) == 3 and arguments[0] == "trouver":
        return 0 if attendre(arguments[2], {arguments[1]}, pages=True) is not None else 1
    if len(arguments) in (3, 4) and arguments[0] == "focalise":
        secondes = float(arguments[3]) if len(arguments) == 4 else 60
        return 0 if attendre(arguments[2], {arguments[1]}, secondes=secondes, etat=pyatspi.STATE_FOCUSED) is not None else 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
