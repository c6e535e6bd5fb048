#!/usr/bin/env python3
"""A shop day, compressed: drives the real program against the stand-in service, puts the day's
faults in, samples every process of the program, and gives the verdict. Started by journee.sh,
which provides the X desktop (server, window manager, session bus) and the folders."""

import argparse
import csv
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

# Goals: after the warm-up, memory grows less than this per hour; a fault is over this long after
# the service answers again; after the sleep, at most this many reloads of the page.
CROISSANCE_MAX = 2.0
# Under this much measured time a process's growth is read against a gross leak's bound only (its
# memory doubling within the hour): a few minutes cannot tell 2 % an hour from the views' ups and downs.
DUREE_MESURE_MIN = 30 * 60
CROISSANCE_GROSSIERE = 100.0
# Under this, not even that: a renderer born a few minutes ago is still filling its caches.
DUREE_JUGEE_MIN = 5 * 60
RETOUR_MAX = 15.0
# The day's user answers a dialog within seconds; past this the page stood still and the day's
# faults met a page that no longer moved.
DIALOGUE_MAX = 60.0
RECHARGEMENTS_APRES_SOMMEIL_MAX = 1
# The wall clock of the program alone is moved through this library, when it is installed.
FAUSSE_HEURE = '/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1'


def maintenant():
    return time.time()


def journal(message):
    print(time.strftime('%H:%M:%S ') + message, flush=True)


def arreter(processus, delai=10):
    """Asks a child to end, then makes it."""
    if processus and processus.poll() is None:
        processus.terminate()
        try:
            processus.wait(delai)
        except subprocess.TimeoutExpired:
            processus.kill()
            processus.wait()


# ----- The stand-in service: started, stopped, put in an outage ----------------------------------

class Service:
    def __init__(self, binaire, travail, script):
        self.binaire, self.travail, self.script = binaire, travail, script
        self.port = 0
        self.processus = None
        self.journal = os.path.join(travail, 'requetes')

    def demarrer(self, statut=0):
        fichier_port = os.path.join(self.travail, 'port')
        if os.path.exists(fichier_port):
            os.remove(fichier_port)
        arguments = [self.binaire, '--port', str(self.port), '--fichier-port', fichier_port,
                     '--donnees', os.path.join(self.travail, 'demo'), '--test', '--script', self.script,
                     '--journal', self.journal] + (['--statut', str(statut)] if statut else [])
        for _ in range(50):
            self.processus = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            for _ in range(100):
                if os.path.exists(fichier_port) and open(fichier_port).read().strip():
                    self.port = int(open(fichier_port).read())
                    return
                if self.processus.poll() is not None:
                    break
                time.sleep(0.1)
            # The port may still be held by the connections of the last run: try again shortly.
            self.arreter()
            time.sleep(0.5)
        raise RuntimeError('the stand-in service would not start')

    def arreter(self):
        arreter(self.processus)
        self.processus = None

    def faute(self, changement):
        requete = urllib.request.Request('http://127.0.0.1:%d/_test/faute' % self.port,
                                         data=json.dumps(changement).encode(), method='POST',
                                         headers={'Content-Type': 'application/json'})
        with urllib.request.urlopen(requete, timeout=10) as r:
            return json.load(r)

    def adresse(self):
        return 'http://127.0.0.1:%d/gestion' % self.port

    def requetes(self):
        """(time, method, target, status) of every request answered so far."""
        lignes = []
        try:
            with open(self.journal) as f:
                for ligne in f:
                    parties = ligne.split()
                    if len(parties) == 4:
                        lignes.append((float(parties[0]), parties[1], parties[2], int(parties[3])))
        except FileNotFoundError:
            pass
        return lignes


# ----- The test spooler: a cupsd of the run's own, with a receipt printer ------------------------

TICKET_PPD = """*PPD-Adobe: "4.3"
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
"""


class Spouleur:
    """A cupsd listening on loopback only, with one default printer, "Ticket", whose paper goes
    nowhere (a day's receipts would fill the disk)."""

    def __init__(self):
        self.racine = None
        self.processus = None
        self.serveur = None

    def demarrer(self):
        if not os.path.exists('/usr/sbin/cupsd') or os.geteuid() != 0:
            journal('no printing today: cupsd is missing or the run is not root')
            return False
        # Its filters run as "lp", who must reach the printer's description: a folder of its own
        # under /tmp, not under the run's private one.
        self.racine = r = tempfile.mkdtemp(prefix='korvalune-journee-cups-')
        os.chmod(r, 0o755)
        for sous in ('etc/ppd', 'spool/tmp', 'cache', 'log'):
            os.makedirs(os.path.join(r, sous), exist_ok=True)
        for sous in ('', 'etc', 'etc/ppd', 'cache', 'log'):
            os.chmod(os.path.join(r, sous), 0o777)
        with socket.socket() as s:
            s.bind(('127.0.0.1', 0))
            port = s.getsockname()[1]
        with open(os.path.join(r, 'etc/cups-files.conf'), 'w') as f:
            f.write('ServerRoot {0}/etc\nRequestRoot {0}/spool\nTempDir {0}/spool/tmp\nCacheDir {0}/cache\n'
                    'StateDir {0}/cache\nErrorLog {0}/log/error_log\nAccessLog {0}/log/access_log\n'
                    'PageLog {0}/log/page_log\nFileDevice Yes\nUser lp\nGroup lp\nSystemGroup root\n'.format(r))
        with open(os.path.join(r, 'etc/cupsd.conf'), 'w') as f:
            f.write('Listen 127.0.0.1:%d\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n'
                    'MaxJobs 50\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n'
                    '<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n' % port)
        with open(os.path.join(r, 'ticket.ppd'), 'w') as f:
            f.write(TICKET_PPD)
        self.serveur = '127.0.0.1:%d' % port
        self.processus = subprocess.Popen(['/usr/sbin/cupsd', '-f', '-c', os.path.join(r, 'etc/cupsd.conf'),
                                           '-s', os.path.join(r, 'etc/cups-files.conf')],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, CUPS_SERVER=self.serveur)
        for _ in range(100):
            try:
                socket.create_connection(('127.0.0.1', port), 0.2).close()
                break
            except OSError:
                time.sleep(0.1)
        for commande in (['lpadmin', '-p', 'Ticket', '-E', '-D', 'Caisse', '-v', 'file:///dev/null', '-P',
                          os.path.join(r, 'ticket.ppd')], ['lpadmin', '-d', 'Ticket']):
            if subprocess.run(commande, env=env, capture_output=True).returncode != 0:
                journal('no printing today: %s failed' % ' '.join(commande[:2]))
                self.arreter()
                return False
        return True

    def travaux_finis(self):
        r = subprocess.run(['lpstat', '-W', 'completed', '-o', 'Ticket'], capture_output=True, text=True,
                           env=dict(os.environ, CUPS_SERVER=self.serveur or ''))
        return len(r.stdout.split('\n')) - 1 if r.returncode == 0 and r.stdout else 0

    def arreter(self):
        arreter(self.processus)
        self.processus = None
        if self.racine:
            shutil.rmtree(self.racine, ignore_errors=True)


# ----- The program: its trace, its processes, its window -----------------------------------------

class Programme:
    def __init__(self, binaire, adresse, fichier_trace, fichier_heure=None, imprimantes=None, wayland=False):
        env = dict(os.environ, KORVA_TRACE='1', QT_QPA_PLATFORM='wayland' if wayland else 'xcb')
        if imprimantes:
            env['CUPS_SERVER'] = imprimantes
        if fichier_heure:
            # The program's wall clock (and its engine's) follows the offset in this file; its
            # monotonic clock is left alone, as the system's is when its time is set.
            env.update(LD_PRELOAD=FAUSSE_HEURE, FAKETIME_TIMESTAMP_FILE=fichier_heure, FAKETIME_CACHE_DURATION='1',
                       FAKETIME_DONT_FAKE_MONOTONIC='1')
        for nom in ('KORVA_MESURE', 'QTWEBENGINE_CHROMIUM_FLAGS') + (('DISPLAY',) if wayland else ('WAYLAND_DISPLAY',)):
            env.pop(nom, None)
        self.lignes = []  # (time, line)
        self.verrou = threading.Lock()
        self.trace = open(fichier_trace, 'w')
        self.processus = subprocess.Popen([binaire, '--adresse=' + adresse], env=env, stdout=subprocess.PIPE,
                                          stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.pid = self.processus.pid
        threading.Thread(target=self._lire, daemon=True).start()

    def _lire(self):
        for ligne in self.processus.stdout:
            t = maintenant()
            ligne = ligne.rstrip('\n')
            with self.verrou:
                self.lignes.append((t, ligne))
            self.trace.write('%.3f %s\n' % (t, ligne))
            self.trace.flush()

    def depuis(self, t0):
        with self.verrou:
            return [(t, l) for t, l in self.lignes if t >= t0]

    def ecran(self, avant=None):
        """The last screen the program said it showed (before a time, if given)."""
        with self.verrou:
            for t, l in reversed(self.lignes):
                if l.startswith('ecran ') and (avant is None or t <= avant):
                    return l[6:]
        return ''

    def attendre(self, ligne, depuis, delai):
        fin = maintenant() + delai
        while maintenant() < fin and self.en_marche():
            for t, l in self.depuis(depuis):
                if l == ligne or l.startswith(ligne + ' '):
                    return t
            time.sleep(0.1)
        return None

    def en_marche(self):
        return self.processus.poll() is None

    def processus_arbre(self):
        """pid → role for the program and every engine process below it."""
        enfants = {}
        for nom in os.listdir('/proc'):
            if not nom.isdigit():
                continue
            try:
                with open('/proc/%s/stat' % nom) as f:
                    stat = f.read()
                parent = int(stat[stat.rfind(')') + 2:].split()[1])
                enfants.setdefault(parent, []).append(int(nom))
            except (OSError, ValueError, IndexError):
                pass
        roles = {}
        pile = [self.pid]
        while pile:
            p = pile.pop()
            roles[p] = role(p, p == self.pid)
            pile.extend(enfants.get(p, []))
        return {p: r for p, r in roles.items() if r}

    def rendus(self):
        return [p for p, r in self.processus_arbre().items() if r == 'renderer']

    def fenetre(self, visible=True):
        sortie = outil(['xdotool', 'search'] + (['--onlyvisible'] if visible else []) + ['--pid', str(self.pid)])
        ids = sortie.split() if sortie else []
        meilleure, surface = None, -1
        for i in ids:
            geometrie = outil(['xdotool', 'getwindowgeometry', i]) or ''
            m = re.search(r'Geometry: (\d+)x(\d+)', geometrie)
            if m and int(m.group(1)) * int(m.group(2)) > surface:
                meilleure, surface = i, int(m.group(1)) * int(m.group(2))
        return meilleure


def role(pid, principal):
    try:
        with open('/proc/%d/cmdline' % pid, 'rb') as f:
            # The engine's processes rewrite their command line as one string.
            arguments = f.read().replace(b'\0', b' ').decode(errors='replace').split()
    except OSError:
        return None
    if principal:
        return 'programme'
    for a in arguments:
        if a.startswith('--type='):
            genre = a[7:]
            if genre == 'zygote' and '--no-zygote-sandbox' in arguments:
                return 'zygote-bis'
            if genre == 'utility':
                for b in arguments:
                    if b.startswith('--utility-sub-type='):
                        return 'utility-' + b.split('.')[-1].lower()
            return genre
    return os.path.basename(arguments[0]) if arguments else None


def outil(arguments, delai=20):
    try:
        r = subprocess.run(arguments, capture_output=True, text=True, timeout=delai)
        return r.stdout if r.returncode == 0 else None
    except (OSError, subprocess.TimeoutExpired):
        return None


def memoire(pid):
    """PSS and private memory in KiB, threads and open files of one process, and its anonymous
    memory (resident or swapped), which a leak grows: unlike its private memory, it does not move
    when a library's clean pages are mapped by another program of the machine, nor when a child
    forked from it that shared its pages dies."""
    valeurs = {'pss': 0, 'prive': 0, 'anonyme': 0, 'fils': 0, 'fichiers': 0}
    try:
        with open('/proc/%d/smaps_rollup' % pid) as f:
            for ligne in f:
                nom, _, reste = ligne.partition(':')
                if nom == 'Pss':
                    valeurs['pss'] = int(reste.split()[0])
                if nom in ('Private_Clean', 'Private_Dirty'):
                    valeurs['prive'] += int(reste.split()[0])
                if nom in ('Anonymous', 'Swap'):
                    valeurs['anonyme'] += int(reste.split()[0])
        with open('/proc/%d/status' % pid) as f:
            for ligne in f:
                if ligne.startswith('Threads:'):
                    valeurs['fils'] = int(ligne.split()[1])
        valeurs['fichiers'] = len(os.listdir('/proc/%d/fd' % pid))
    except OSError:
        return None
    return valeurs


def ressources_wayland(pid):
    """The program's windows on the compositor: its surfaces in the scene, as weston tells them."""
    graphe = outil(['weston-debug', 'scene-graph']) or ''
    return {'fenetres': len(re.findall(r'PID %d,' % pid, graphe)), 'pixmaps': '', 'octets_pixmaps': ''}


def ressources_x(pid):
    """Windows, pixmaps and pixmap bytes the X server holds for the program's clients."""
    sortie = outil(['xrestop', '-b', '-m', '1'])
    total = {'fenetres': 0, 'pixmaps': 0, 'octets_pixmaps': 0}
    if sortie:
        # Blocks of "N - name ( PID: p ):" followed by "\tfield : value" lines. Xvfb often gives no
        # PID: the program's client is also known by the name Qt gives it.
        for bloc in re.split(r'^(?=\d+ - )', sortie, flags=re.M):
            entete = bloc.split('\n', 1)[0]
            if re.search(r'\( PID:\s*%d\s*\):' % pid, entete) or 'korvalune' in entete.lower():
                for cle, motif in (('fenetres', r'^\s*windows\s*:\s*(\d+)'), ('pixmaps', r'^\s*pixmaps\s*:\s*(\d+)'),
                                   ('octets_pixmaps', r'^\s*pixmap bytes\s*:\s*(\d+)')):
                    m = re.search(motif, bloc, re.M)
                    if m:
                        total[cle] += int(m.group(1))
        return total
    # Without the X-Resource extension: the windows of the program's tree only.
    arbre = outil(['xwininfo', '-root', '-tree']) or ''
    total['fenetres'] = len(re.findall(r'"KorvaLune', arbre))
    return total


# ----- The day's timeline -------------------------------------------------------------------------

def calendrier(duree, heures):
    """Faults of a ten-hour day on a run of `duree` seconds: (start, kind, parameters)."""
    jour = heures / 10.0  # one hour of the day lasts this many hours here
    echauffement = min(300.0, 0.1 * duree)
    periode_panne = max(1200 * jour, 240.0)
    absence = max(20.0, min(60.0, periode_panne / 5))
    periode_rendu = max(3600 * jour, 300.0)
    # Longer than the host's 30 s bounds on the page, so a bound out when the sleep began is met.
    sommeil = max(60.0, min(600.0, 600 * jour))
    voulus = [(duree * 0.5, 'sommeil', sommeil)]
    if os.path.exists(FAUSSE_HEURE):
        voulus.append((duree * 0.75, 'horloge', 3600))
    t = echauffement + 0.25 * periode_panne
    while t < duree:
        voulus.append((t, 'panne', absence))
        t += periode_panne
    # A run of an hour and a half or more keeps its renderer through its last hour: a life killed
    # every few minutes is still filling its caches, and growth per hour is read on that hour.
    fin_rendus = duree - 3600 if duree >= 1.5 * 3600 else duree
    t = echauffement + 0.6 * periode_rendu
    while t < fin_rendus:
        voulus.append((t, 'rendu', 0))
        t += periode_rendu
    # One at a time, each with room to recover: later ones move back, those past the end go
    # (the rarest first, so that every kind is met at least once).
    ordre = {'sommeil': 0, 'horloge': 1, 'rendu': 2, 'panne': 3}
    retenus = []
    for debut, genre, valeur in sorted(voulus, key=lambda v: (ordre[v[1]], v[0])):
        longueur = {'panne': 2 * valeur, 'sommeil': valeur + 30, 'horloge': 30, 'rendu': 0}[genre] + 45
        place = debut
        changement = True
        while changement:
            changement = False
            for autre in retenus:
                if place < autre[1] and autre[0] < place + longueur:
                    place = autre[1]
                    changement = True
        if place + longueur <= duree - 20 or not any(r[2] == genre for r in retenus):
            retenus.append((place, place + longueur, genre, valeur))
    return sorted((debut, genre, valeur) for debut, _, genre, valeur in retenus)


# ----- The run -------------------------------------------------------------------------------------

class Journee:
    def __init__(self, arguments):
        self.a = arguments
        self.duree = arguments.heures * 3600
        self.periode = 10.0 if arguments.heures < 1 else 60.0
        os.makedirs(arguments.sortie, exist_ok=True)
        self.csv = os.path.join(arguments.sortie, 'journee.csv')
        self.csv_fautes = os.path.join(arguments.sortie, 'journee-fautes.csv')
        script = arguments.script
        if arguments.wayland:
            # Nobody to answer a dialog, a print or the downloads' question there: the page asks none.
            script = os.path.join(arguments.travail, 'journee-page.js')
            with open(arguments.script) as f, open(script, 'w') as g:
                g.write('var JOURNEE_SANS_UTILISATEUR = true;\n' + f.read())
        self.service = Service(os.path.join(arguments.bin, 'korvalune-service-demo'), arguments.travail, script)
        self.fautes = []   # dicts: genre, debut, reprise (service answers again), retour, note
        self.gestes = 0
        self.reponses_dialogues = 0
        self.clics_repetes = 0
        self.dialogue = None  # x, y of its OK button, time of the last try, tries
        self.carte = None  # x, y of its Print button, of its Cancel button, time of the last try, tries
        self.clic_impression = None  # x, y of the click asking a receipt, its time, clicks
        self.impressions = {}  # the print's trace lines ("envoyee", "faite"...) and the clicks asking
        self.spouleur = Spouleur()
        self.spouleur_pret = False
        self.carte_refusee = False
        self.lus = 0
        self.pids_vus = {}  # pid → role, every process ever seen

    # The user's side: dialogs answered, window moved, zoomed, minimised.
    def repondre_dialogues(self):
        lignes = self.programme.depuis(0)[self.lus:]
        self.lus += len(lignes)
        for _, ligne in lignes:
            m = re.match(r'dialogue (\w+) fenetre=principale .* ok=(\d+),(\d+)', ligne)
            if m:
                self.dialogue = [m.group(2), m.group(3), 0.0, 0]
            elif ligne == 'dialogue ferme':
                self.dialogue = None
            elif ligne.startswith('carte impression imprimer='):
                self.clic_impression = None
                m = re.match(r'carte impression imprimer=(\d+),(\d+) annuler=(\d+),(\d+)', ligne)
                self.carte = [m.group(1), m.group(2), m.group(3), m.group(4), 0.0, 0] if m else None
            elif ligne == 'carte impression fermee':
                self.carte = None
            elif ligne == 'impression':
                self.clic_impression = None
            elif ligne.startswith('impression '):
                issue = ligne.split()[1]
                self.carte_refusee = issue in ('refusee', 'echouee', 'empechee')
                self.impressions[issue] = self.impressions.get(issue, 0) + 1
            elif ligne == 'question telechargements':
                question = outil(['xdotool', 'search', '--sync', '--name', '^Autorisation$'], 10)
                if question:
                    # Enter is the refusal: Tab to the other button.
                    outil(['xdotool', 'windowactivate', '--sync', question.split()[0]])
                    outil(['xdotool', 'key', 'Tab', 'space'])
        if self.a.wayland:
            return  # no user's hand on this desktop
        # A click that brought no print card (it came while the page was being replaced) is made
        # again, as a user would, twice at most.
        if self.clic_impression and not self.dialogue and self.carte is None \
                and maintenant() - self.clic_impression[2] > 8:
            fenetre = self.programme.fenetre()
            if fenetre and self.clic_impression[3] < 3:
                outil(['xdotool', 'windowactivate', '--sync', fenetre], 10)
                outil(['xdotool', 'mousemove', '--window', fenetre, self.clic_impression[0], self.clic_impression[1],
                       'click', '1'])
                self.clic_impression[2:] = [maintenant(), self.clic_impression[3] + 1]
            else:
                self.clic_impression = None
        # The user prints on the card's default printer, again while the card stays; a card back
        # with a reason is put away, as a user would once told.
        if self.carte and maintenant() - self.carte[4] > 3:
            fenetre = self.programme.fenetre(visible=False)
            if fenetre:
                x, y = self.carte[2:4] if self.carte_refusee else self.carte[0:2]
                self.toucher(fenetre, x, y, self.carte[5], 'Escape' if self.carte_refusee else 'Return')
                self.carte[5] += 1
            self.carte[4] = maintenant()
        # The user clicks OK, and again while the card stays (the window may have been minimised
        # or moved under the pointer meanwhile).
        if self.dialogue and maintenant() - self.dialogue[2] > 3:
            fenetre = self.programme.fenetre(visible=False)
            if fenetre:
                if self.dialogue[2]:
                    self.clics_repetes += 1
                self.toucher(fenetre, self.dialogue[0], self.dialogue[1], self.dialogue[3], 'Return')
                self.dialogue[3] += 1
                self.reponses_dialogues += 1 if not self.dialogue[2] else 0
            self.dialogue[2] = maintenant()

    @staticmethod
    def toucher(fenetre, x, y, essais, touche):
        """A click on a button of ours where it was traced; after two that missed (the window was
        resized under the card since), its key, as a user would."""
        outil(['xdotool', 'windowactivate', '--sync', fenetre], 10)
        if essais < 2:
            outil(['xdotool', 'mousemove', '--window', fenetre, x, y, 'click', '1'])
        else:
            outil(['xdotool', 'key', '--clearmodifiers', touche])

    def geste(self):
        if self.a.wayland:
            return
        fenetre = self.programme.fenetre()
        if not fenetre:
            return
        self.gestes += 1
        choix = self.gestes % (7 if self.spouleur_pret else 6)
        outil(['xdotool', 'windowactivate', '--sync', fenetre], 10)
        if choix == 0:
            outil(['xdotool', 'key', '--clearmodifiers', 'ctrl+plus'])
        elif choix == 1:
            outil(['xdotool', 'windowsize', '--sync', fenetre, '960', '640'], 10)
        elif choix == 2:
            outil(['xdotool', 'key', '--clearmodifiers', 'ctrl+minus'])
        elif choix == 3:
            outil(['xdotool', 'windowminimize', '--sync', fenetre], 10)
            time.sleep(4)
            outil(['xdotool', 'windowactivate', '--sync', fenetre], 10)
        elif choix == 4:
            outil(['xdotool', 'windowsize', '--sync', fenetre, '1200', '760'], 10)
        elif choix == 5:
            outil(['xdotool', 'key', '--clearmodifiers', 'ctrl+0'])
        else:
            # A click in the page: the page prints its receipt on this gesture.
            geometrie = outil(['xdotool', 'getwindowgeometry', fenetre]) or ''
            m = re.search(r'Geometry: (\d+)x(\d+)', geometrie)
            if m:
                self.impressions['demandees'] = self.impressions.get('demandees', 0) + 1
                self.carte_refusee = False
                x, y = str(int(m.group(1)) // 2), str(int(m.group(2)) * 2 // 3)
                outil(['xdotool', 'mousemove', '--window', fenetre, x, y, 'click', '1'])
                self.clic_impression = [x, y, maintenant(), 1]

    # Samples, one row per process.
    def echantillonner(self, ecrivain, evenement):
        t = maintenant() - self.debut
        arbre = self.programme.processus_arbre()
        x = (ressources_wayland if self.a.wayland else ressources_x)(self.programme.pid)
        ecran = self.programme.ecran()
        for pid, genre in sorted(arbre.items()):
            m = memoire(pid)
            if not m:
                continue
            self.pids_vus[pid] = genre
            ligne = [round(t, 1), genre, pid, m['pss'], m['prive'], m['fils'], m['fichiers'], ecran, evenement]
            ligne += [x['fenetres'], x['pixmaps'], x['octets_pixmaps']] if genre == 'programme' else ['', '', '']
            ligne.append(m['anonyme'])
            ecrivain.writerow(ligne)

    def attendre(self, secondes, ecrivain, evenement=''):
        """Lets the day go on for a while: dialogs answered, a gesture now and then, samples due."""
        fin = maintenant() + secondes
        while maintenant() < fin:
            if not self.programme.en_marche():
                return False
            self.repondre_dialogues()
            if maintenant() >= self.prochain_echantillon:
                self.echantillonner(ecrivain, evenement)
                self.sortie_csv.flush()
                self.prochain_echantillon += self.periode
            if maintenant() >= self.prochain_geste and not evenement and not self.dialogue and self.carte is None:
                self.geste()
                self.prochain_geste = maintenant() + self.a.geste
            time.sleep(min(0.25, max(0.0, fin - maintenant())))
        return True

    def retour(self, faute, ecrivain):
        """Waits for the shop after a fault; the time from the service's answer to the shop."""
        reprise = faute['reprise']
        limite = reprise + 120
        # A while first: the program may take some time to see the fault at all.
        self.attendre(max(0.0, reprise + 15 - maintenant()), ecrivain, faute['genre'])
        while maintenant() < limite:
            if self.programme.ecran() == 'boutique':
                break
            if not self.attendre(0.25, ecrivain, faute['genre']):
                break
        ecran_a_la_reprise = self.programme.ecran(reprise)
        lignes = self.programme.depuis(faute['debut'])
        ecrans = [l[6:] for _, l in lignes if l.startswith('ecran ')]
        faute['ecrans'] = ' > '.join(ecrans)
        if self.programme.ecran() != 'boutique':
            faute['retour'] = None
            return
        if ecran_a_la_reprise == 'boutique' and not [t for t, l in lignes if t > reprise and l.startswith('ecran ')]:
            faute['retour'] = 0.0
        else:
            arrivees = [t for t, l in lignes if l == 'ecran boutique' and t >= reprise]
            faute['retour'] = (arrivees[-1] - reprise) if arrivees else 0.0

    def lancer(self):
        self.service.demarrer()
        self.sortie_csv = open(self.csv, 'w', newline='')
        ecrivain = csv.writer(self.sortie_csv)
        ecrivain.writerow(['t_s', 'processus', 'pid', 'pss_kio', 'prive_kio', 'fils', 'fichiers', 'ecran',
                           'faute', 'x_fenetres', 'x_pixmaps', 'x_octets_pixmaps', 'anonyme_kio'])
        self.fichier_heure = None
        if os.path.exists(FAUSSE_HEURE):
            self.fichier_heure = os.path.join(self.a.travail, 'heure')
            with open(self.fichier_heure, 'w') as f:
                f.write('+0\n')
        self.spouleur_pret = not self.a.wayland and self.spouleur.demarrer()
        self.programme = Programme(os.path.join(self.a.bin, 'korvalune'), self.service.adresse(),
                                   os.path.join(self.a.sortie, 'journee-trace.txt'), self.fichier_heure,
                                   self.spouleur.serveur if self.spouleur_pret else None, self.a.wayland)
        self.debut = maintenant()
        if self.programme.attendre('ecran boutique', self.debut, 180) is None:
            journal('the shop never came: ' + ' | '.join(l for _, l in self.programme.depuis(0)))
            return self.fin(ecrivain, echec='the shop never came')
        journal('shop shown after %.1f s; the day lasts %.0f s' % (maintenant() - self.debut, self.duree))
        self.prochain_echantillon = maintenant()
        self.prochain_geste = maintenant() + self.a.geste
        for debut, genre, valeur in calendrier(self.duree, self.a.heures):
            if not self.attendre(self.debut + debut - maintenant(), ecrivain):
                break
            faute = {'genre': genre, 'debut': maintenant(), 'note': ''}
            self.fautes.append(faute)
            journal('%s (%s)' % (genre, valeur))
            if genre == 'panne':
                # The service away (connections refused), then back answering 503, then well.
                self.service.arreter()
                if not self.attendre(valeur, ecrivain, genre):
                    break
                self.service.demarrer(statut=503)
                if not self.attendre(valeur, ecrivain, genre):
                    break
                self.service.faute({'statut': 0})
                faute['reprise'] = maintenant()
            elif genre == 'rendu':
                rendus = self.programme.rendus()
                for p in rendus:
                    os.kill(p, signal.SIGKILL)
                faute['note'] = '%d renderer(s) killed' % len(rendus)
                faute['reprise'] = maintenant()
            elif genre == 'sommeil':
                arbre = list(self.programme.processus_arbre())
                for p in arbre:
                    os.kill(p, signal.SIGSTOP)
                time.sleep(valeur)
                for p in arbre:
                    os.kill(p, signal.SIGCONT)
                faute['reprise'] = maintenant()
                faute['processus'] = len(arbre)
            elif genre == 'horloge':
                with open(self.fichier_heure, 'w') as f:
                    f.write('-%ds\n' % valeur)
                faute['reprise'] = maintenant()
            self.retour(faute, ecrivain)
            if genre == 'horloge':
                # The page's own clock says where the program's wall clock is now.
                self.attendre(20, ecrivain, genre)
                faute['note'] = 'page clock %+.0f s' % self.ecart_page()
            if genre in ('sommeil', 'horloge'):
                self.attendre(max(0.0, faute['reprise'] + 30 - maintenant()), ecrivain, genre)
                faute['rechargements'] = self.rechargements(faute['reprise'], faute['reprise'] + 30)
                faute['ecrans'] = ' > '.join(l[6:] for t, l in self.programme.depuis(faute['reprise'])
                                             if l.startswith('ecran ') and t < faute['reprise'] + 30)
            journal('  back to the shop: %s s (screens: %s)' % (
                'never' if faute['retour'] is None else '%.1f' % faute['retour'], faute['ecrans'] or 'none'))
        self.attendre(self.debut + self.duree - maintenant(), ecrivain)
        return self.fin(ecrivain)

    def ecart_page(self):
        try:
            with urllib.request.urlopen('http://127.0.0.1:%d/_test/rapport' % self.service.port, timeout=10) as r:
                corps = json.loads(json.load(r)['corps'])
            recus = [r[0] for r in self.service.requetes() if r[1] == 'POST' and r[2] == '/_test/rapport']
            return corps['date'] / 1000 - recus[-1]
        except (OSError, ValueError, KeyError, TypeError):
            return float('nan')

    def rechargements(self, debut, fin):
        """Loads of the shop asked by the program between two times: a view already asked for."""
        vues = set()
        nombre = 0
        for t, methode, cible, _ in self.service.requetes():
            if methode != 'GET' or not cible.startswith('/gestion'):
                continue
            if debut <= t < fin and (cible in vues or '?vue=' not in cible):
                nombre += 1
            vues.add(cible)
        return nombre

    def fin(self, ecrivain, echec=None):
        vivant = self.programme.en_marche()
        if vivant:
            self.echantillonner(ecrivain, 'fin')
        self.sortie_csv.close()
        code = self.programme.processus.poll()
        if vivant:
            arreter(self.programme.processus, 20)
        for p in list(self.pids_vus):
            try:
                os.kill(p, signal.SIGKILL)
            except OSError:
                pass
        self.service.arreter()
        if self.spouleur_pret:
            self.impressions['au spouleur'] = self.spouleur.travaux_finis()
            journal_cups = os.path.join(self.spouleur.racine, 'log/error_log')
            if os.path.exists(journal_cups):
                with open(journal_cups) as f, open(os.path.join(self.a.sortie, 'journee-cups.txt'), 'w') as g:
                    g.write(f.read())
        self.spouleur.arreter()
        if os.path.exists(self.service.journal):
            with open(self.service.journal) as f, open(os.path.join(self.a.sortie, 'journee-requetes.txt'), 'w') as g:
                g.write(f.read())
        with open(self.csv_fautes, 'w', newline='') as f:
            e = csv.writer(f)
            e.writerow(['t_s', 'faute', 'retour_s', 'rechargements', 'ecrans', 'note'])
            for faute in self.fautes:
                e.writerow([round(faute['debut'] - self.debut, 1), faute['genre'],
                            '' if faute.get('retour') is None else round(faute['retour'], 1),
                            faute.get('rechargements', ''), faute.get('ecrans', ''), faute['note']])
        lignes = [l for _, l in self.programme.depuis(0)]
        # How long the page waited on a dialog of its own: its scripts stand still meanwhile.
        ouverts, plus_long = [], 0.0
        for t, l in self.programme.depuis(0):
            if l.startswith('dialogue ') and 'ok=' in l:
                ouverts.append(t)
            elif l == 'dialogue ferme' and ouverts:
                plus_long = max(plus_long, t - ouverts.pop())
        if ouverts:
            plus_long = max(plus_long, maintenant() - ouverts[0])
        resume = {
            'duree_s': round(maintenant() - self.debut),
            'echec': echec,
            'plante': not vivant,
            'code': code,
            'fautes': self.fautes,
            'dialogues': sum(1 for l in lignes if l.startswith('dialogue ') and 'ok=' in l),
            'dialogues_repondus': self.reponses_dialogues,
            'clics_repetes': self.clics_repetes,
            'dialogues_fermes': sum(1 for l in lignes if l == 'dialogue ferme'),
            'dialogue_plus_long_s': round(plus_long, 1),
            'telechargements': len(os.listdir(os.path.join(os.environ['HOME'], 'Downloads')))
            if os.path.isdir(os.path.join(os.environ['HOME'], 'Downloads')) else 0,
            'gestes': self.gestes,
            'impressions': dict(self.impressions, cartes=sum(1 for l in lignes if l == 'carte impression'),
                                carte_ouverte=self.carte is not None) if self.spouleur_pret else None,
            'notifications_ecartees': sum(1 for l in lignes if l.startswith('notification ecartee')),
            'vues': sum(1 for r in self.service.requetes() if r[2].startswith('/gestion?vue=')),
        }
        with open(os.path.join(self.a.sortie, 'journee-resume.json'), 'w') as f:
            json.dump(resume, f, indent=1, default=str)
        return resume


# ----- The verdict ---------------------------------------------------------------------------------

def memoire_jugee(ligne):
    """The memory growth is read on, in KiB: anonymous; private in the files of earlier runs."""
    return int(ligne.get('anonyme_kio') or ligne['prive_kio'])


def pente_commune(vies):
    """Least-squares slope shared by several series (each with its own level), per unit of x, and
    its standard error: a renderer killed on purpose starts afresh, its lives are compared with
    themselves only."""
    sxx = sxy = 0.0
    residus = []
    n = 0
    for points in vies:
        if len(points) < 2:
            continue
        mx = sum(p[0] for p in points) / len(points)
        my = sum(p[1] for p in points) / len(points)
        sxx += sum((p[0] - mx) ** 2 for p in points)
        sxy += sum((p[0] - mx) * (p[1] - my) for p in points)
        residus.append((points, mx, my))
        n += len(points)
    if not sxx or n - len(residus) - 1 <= 0:
        return None
    b = sxy / sxx
    ecart = sum((p[1] - (my + b * (p[0] - mx))) ** 2 for points, mx, my in residus for p in points)
    return b, (ecart / (n - len(residus) - 1) / sxx) ** 0.5


def croissances(fichier_csv, echauffement, naissance_min, fenetre):
    """Per kind of process, the growth of its memory in % per hour after the warm-up (and
    after the first `naissance_min` seconds of each process's life), with its margin (two standard
    errors). Memory is read on its floor, the least of each `fenetre` seconds, so collections are
    allowed; its anonymous part (see `memoire`), as a share of its whole memory (PSS)."""
    series = {}
    with open(fichier_csv) as f:
        for r in csv.DictReader(f):
            series.setdefault(r['processus'], {}).setdefault(int(r['pid']), []).append(
                (float(r['t_s']), memoire_jugee(r), int(r['fils']), int(r['fichiers']), int(r['pss_kio'])))
    resultat = {}
    for genre, vies in series.items():
        planchers = []
        gardees = []
        for points in vies.values():
            naissance = points[0][0]
            points = [p for p in points if p[0] >= echauffement and p[0] - naissance >= naissance_min]
            if len(points) < 3:
                continue
            gardees.append(points)
            fenetres = {}
            for p in points:
                k = int((p[0] - points[0][0]) // fenetre)
                if k not in fenetres or p[1] < fenetres[k][1]:
                    fenetres[k] = (p[0], p[1])
            if len(fenetres) >= 2:
                planchers.append(sorted(fenetres.values()))
        estimation = pente_commune(planchers)
        if estimation is None:
            continue
        b, erreur = estimation
        # Against the whole of the process's memory (its PSS): a zygote's private part is tiny.
        niveau = sum(p[4] for vie in gardees for p in vie) / sum(len(vie) for vie in gardees)
        longue = max(gardees, key=lambda v: v[-1][0] - v[0][0])
        resultat[genre] = {
            'croissance': 100.0 * b * 3600 / niveau,
            'marge': 200.0 * erreur * 3600 / niveau,
            'fils': longue[-1][2] - longue[0][2],
            'fichiers': longue[-1][3] - longue[0][3],
            'pss_mio': niveau / 1024,
            'minutes': sum(v[-1][0] - v[0][0] for v in planchers) / 60,
        }
    return resultat


def fenetres_x(fichier_csv, echauffement):
    """How many more X windows the program holds at the end than after the warm-up (pop-ups and
    dialogs come and go: the least of the last tenth against the least of the first)."""
    points = []
    with open(fichier_csv) as f:
        for r in csv.DictReader(f):
            if r['processus'] == 'programme' and r['x_fenetres'] and float(r['t_s']) >= echauffement:
                points.append((float(r['t_s']), int(r['x_fenetres'])))
    if len(points) < 10:
        return 0
    dixieme = len(points) // 10
    return min(p[1] for p in points[-dixieme:]) - min(p[1] for p in points[:dixieme])


def tracer(sortie, echauffement):
    """The PNG: PSS of each kind of process over the day above, its anonymous memory (what the
    verdict reads) below, with the faults and the warm-up's end marked."""
    donnees = os.path.join(sortie, 'journee-trace.dat')
    series = {}
    with open(os.path.join(sortie, 'journee.csv')) as f:
        for r in csv.DictReader(f):
            t = float(r['t_s'])
            pss, anonyme = series.setdefault(r['processus'], ({}, {}))
            pss[t] = pss.get(t, 0) + int(r['pss_kio'])
            anonyme[t] = anonyme.get(t, 0) + memoire_jugee(r)
    genres = sorted(series)
    with open(donnees, 'w') as f:
        for g in genres:
            f.write('# %s\n' % g)
            pss, anonyme = series[g]
            for t in sorted(pss):
                f.write('%.1f %.2f %.2f\n' % (t / 60, pss[t] / 1024, anonyme[t] / 1024))
            f.write('\n\n')
    fautes = []
    with open(os.path.join(sortie, 'journee-fautes.csv')) as f:
        fautes = list(csv.DictReader(f))
    commandes = ['set terminal pngcairo size 1280,900 font "DejaVu Sans,10"' if terminal_cairo()
                 else 'set terminal png size 1280,900',
                 'set output "%s"' % os.path.join(sortie, 'journee.png'),
                 'set multiplot layout 2,1', 'set xlabel "minutes"', 'set key outside right', 'set grid']
    couleurs = {'panne': 'red', 'rendu': 'purple', 'sommeil': 'blue', 'horloge': 'dark-green'}
    for i, faute in enumerate(fautes):
        commandes.append('set arrow %d from %.2f, graph 0 to %.2f, graph 1 nohead lc rgb "%s" dt 2'
                         % (i + 1, float(faute['t_s']) / 60, float(faute['t_s']) / 60,
                            couleurs.get(faute['faute'], 'gray')))
    commandes.append('set arrow %d from %.2f, graph 0 to %.2f, graph 1 nohead lc rgb "black" dt 3'
                     % (len(fautes) + 1, echauffement / 60, echauffement / 60))
    for colonne, titre in ((2, 'Journée : PSS par processus (Mio), fautes marquées'),
                           (3, 'Mémoire anonyme par processus (Mio), lue par le verdict après le pointillé noir')):
        commandes += ['set title "%s"' % titre, 'set ylabel "Mio"']
        if genres:
            commandes.append('plot ' + ', '.join('"%s" index %d using 1:%d with lines lw 2 title "%s"'
                                                 % (donnees, i, colonne, g) for i, g in enumerate(genres)))
    commandes.append('unset multiplot')
    r = subprocess.run(['gnuplot'], input='\n'.join(commandes) + '\n', text=True, capture_output=True)
    if r.returncode != 0:
        print('gnuplot: ' + r.stderr.strip(), file=sys.stderr)


def terminal_cairo():
    r = subprocess.run(['gnuplot', '-e', 'set terminal'], capture_output=True, text=True)
    return 'pngcairo' in (r.stdout + r.stderr)


def verdict(resume, sortie, heures):
    # Growth is read after the first hour, or on the last hour of a run under two; a short run,
    # after its first quarter.
    duree = resume['duree_s']
    echauffement = min(3600.0, duree - 3600.0) if duree >= 1.5 * 3600 else 0.25 * duree
    tracer(sortie, echauffement)
    if resume['echec']:
        print('VERDICT journee %.2f h: FAILED: %s' % (heures, resume['echec']))
        return 1
    # Floors of a minute where samples are 10 s apart (a run under an hour), else of 10 minutes.
    court = resume['duree_s'] < 3600
    pousses = croissances(os.path.join(sortie, 'journee.csv'), echauffement, 120 if court else 600,
                          60 if court else 600)
    echecs = []
    morceaux = []
    for genre in sorted(pousses):
        p = pousses[genre]
        morceaux.append('%s %+.1f±%.1f %%/h of %.0f MiB over %.0f min'
                        % (genre, p['croissance'], p['marge'], p['pss_mio'], p['minutes']))
        # Only a growth beyond its own margin fails.
        borne = CROISSANCE_MAX if p['minutes'] * 60 >= DUREE_MESURE_MIN else CROISSANCE_GROSSIERE
        if p['minutes'] * 60 >= DUREE_JUGEE_MIN and p['croissance'] - p['marge'] >= borne:
            echecs.append('%s grows %.1f %%/h (bound %.0f %%/h)' % (genre, p['croissance'], borne))
    retours = [f for f in resume['fautes'] if 'reprise' in f]
    jamais = [f['genre'] for f in retours if f.get('retour') is None]
    pire = max((f['retour'] for f in retours if f.get('retour') is not None), default=0.0)
    if jamais:
        echecs.append('never back to the shop after: ' + ', '.join(jamais))
    if pire > RETOUR_MAX:
        echecs.append('longest recovery %.1f s' % pire)
    sommeils = [f for f in retours if f['genre'] in ('sommeil', 'horloge')]
    rechargements = max((f.get('rechargements', 0) for f in sommeils), default=0)
    if rechargements > RECHARGEMENTS_APRES_SOMMEIL_MAX:
        echecs.append('%d reloads after the sleep or the clock change' % rechargements)
    avis = [f for f in sommeils if f.get('ecrans')]
    if avis:
        echecs.append('screens after the sleep or the clock change: ' + '; '.join(f['ecrans'] for f in avis))
    fils = sum(max(0, p['fils']) for p in pousses.values())
    fichiers = sum(max(0, p['fichiers']) for p in pousses.values())
    # A handful of threads or files come and go with the engine's work; a leak keeps climbing.
    if fichiers > 20:
        echecs.append('%d more open files' % fichiers)
    if fils > 10:
        echecs.append('%d more threads' % fils)
    fenetres = fenetres_x(os.path.join(sortie, 'journee.csv'), echauffement)
    if fenetres > 5:
        echecs.append('%d more X windows' % fenetres)
    if resume.get('dialogues_fermes', 0) < resume['dialogues']:
        echecs.append('a dialog of the page stayed up')
    elif resume.get('dialogue_plus_long_s', 0) > DIALOGUE_MAX:
        echecs.append('a dialog of the page stayed up %.0f s' % resume['dialogue_plus_long_s'])
    if resume['plante']:
        echecs.append('the program ended (code %s)' % resume['code'])
    impressions = resume.get('impressions')
    if impressions:
        if impressions.get('demandees') and not impressions.get('envoyee'):
            echecs.append('no receipt printed')
        for issue in ('refusee', 'echouee', 'empechee'):
            if impressions.get(issue):
                echecs.append('%d prints %s' % (impressions[issue], issue))
        if impressions.get('carte_ouverte'):
            echecs.append('the print card stayed up')
    comptes = {}
    for f in resume['fautes']:
        comptes[f['genre']] = comptes.get(f['genre'], 0) + 1
    attendus = ('panne', 'rendu', 'sommeil') + (('horloge',) if os.path.exists(FAUSSE_HEURE) else ())
    manquants = [g for g in attendus if g not in comptes]
    if manquants:
        echecs.append('events never met: ' + ', '.join(manquants))
    print('VERDICT journee %.2f h: %s | growth after %.0f min: %s | longest recovery %.1f s over %s | '
          'reloads after sleep %d | crashes %d | threads %+d, files %+d, windows %+d | dialogs closed %d/%d, downloads %d, '
          'gestures %d, views %d, receipts %s%s' % (
              heures, 'FAILED' if echecs else 'ok', echauffement / 60, ', '.join(morceaux) or 'none', pire,
              ', '.join('%d %s' % (n, g) for g, n in sorted(comptes.items())), rechargements,
              1 if resume['plante'] else 0, fils, fichiers, fenetres, resume.get('dialogues_fermes', 0), resume['dialogues'],
              resume['telechargements'], resume['gestes'], resume['vues'],
              '%d/%d/%d (asked/sent/done at the spooler)' % (impressions.get('demandees', 0), impressions.get('envoyee', 0),
                                                             impressions.get('au spouleur', 0)) if impressions else 'none (no spooler)',
              (' | ' + '; '.join(echecs)) if echecs else ''))
    return 1 if echecs else 0


def principal():
    p = argparse.ArgumentParser()
    p.add_argument('--heures', type=float, required=True)
    p.add_argument('--bin', required=True)
    p.add_argument('--travail', required=True)
    p.add_argument('--sortie', required=True)
    p.add_argument('--script', required=True)
    p.add_argument('--geste', type=float, default=20.0, help='seconds between two gestures of the user')
    p.add_argument('--wayland', action='store_true', help='the program on the Wayland desktop given, with no user')
    p.add_argument('--verdict-seul', action='store_true', help='only read the results of a run again')
    a = p.parse_args()
    if a.verdict_seul:
        with open(os.path.join(a.sortie, 'journee-resume.json')) as f:
            resume = json.load(f)
        return verdict(resume, a.sortie, a.heures)
    resume = Journee(a).lancer()
    return verdict(resume, a.sortie, a.heures)


if __name__ == '__main__':
    sys.exit(principal())
