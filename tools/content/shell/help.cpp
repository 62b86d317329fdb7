// The help manual in each language: how to play, the keys and the menus.
#include "tools/content/shell/shell.h"

#include <cstring>

namespace content {

namespace {

struct manual_texts {
    const char* abbreviation;
    const char* lang; // HTML language code
    const char* title;
    const char* play_head;
    const char* play;
    const char* keys_head;
    const char* keys[12]; // key, meaning pairs
    const char* menus_head;
    const char* menus;
};

const manual_texts kManuals[] = {
    {"ENG", "en", "Kwendo help", "How to play",
     "Choose one of the two characters and a mission, read the briefing, then press the space "
     "bar. Walk across the landscape, pick up every key and energy where you find it, and keep "
     "away from the animals and insects that attack. When the last key is taken the barriers "
     "fall: reach your partner to end the mission.",
     "Keys",
     {"Arrow keys", "walk and turn", "Space, Control", "actions", "Escape", "menus",
      "F1 / F2 / F3", "help / music / sound effects", "F4, Alt+Enter", "full screen or window",
      "F9 / 1 to 4", "snapshot / view size in full screen"},
     "Menus",
     "Alt or F10 opens the menu bar, the arrow keys move, Enter chooses and Escape closes it; "
     "the game waits meanwhile. Game: language, back to the game, exit. Display: full screen at "
     "low or high resolution, 16-bit colour, standard size, change resolution. Sound: music, "
     "effects and music quality. Help: this manual and the about box."},
    {"FRA", "fr", "Aide de Kwendo", "Comment jouer",
     "Choisissez l'un des deux personnages et une mission, lisez le briefing puis appuyez sur la "
     "barre d'espace. Parcourez le paysage, ramassez toutes les clés et l'énergie, et tenez-vous "
     "loin des animaux et des insectes qui attaquent. Quand la dernière clé est prise, les "
     "barrières tombent : rejoignez votre partenaire pour finir la mission.",
     "Touches",
     {"Flèches", "marcher et tourner", "Espace, Contrôle", "actions", "Échap", "menus",
      "F1 / F2 / F3", "aide / musique / effets sonores", "F4, Alt+Entrée",
      "plein écran ou fenêtre", "F9 / 1 à 4", "capture / taille de la vue en plein écran"},
     "Menus",
     "Alt ou F10 ouvre la barre de menus, les flèches se déplacent, Entrée choisit et Échap "
     "ferme ; le jeu attend pendant ce temps. Jeu : langue, retour au jeu, quitter. Affichage : "
     "plein écran en basse ou haute résolution, couleurs 16 bits, taille standard, changer de "
     "résolution. Son : musique, effets, qualité de la musique. Aide : ce manuel et la boîte "
     "À propos."},
    {"DEU", "de", "Kwendo-Hilfe", "So wird gespielt",
     "Wählen Sie eine der beiden Figuren und eine Mission, lesen Sie die Einsatzbesprechung und "
     "drücken Sie die Leertaste. Durchqueren Sie die Landschaft, sammeln Sie alle Schlüssel und "
     "Energie ein und halten Sie sich von angreifenden Tieren und Insekten fern. Ist der letzte "
     "Schlüssel genommen, fallen die Schranken: Erreichen Sie Ihren Partner, um die Mission zu "
     "beenden.",
     "Tasten",
     {"Pfeiltasten", "gehen und drehen", "Leertaste, Strg", "Aktionen", "Esc", "Menüs",
      "F1 / F2 / F3", "Hilfe / Musik / Soundeffekte", "F4, Alt+Eingabe", "Vollbild oder Fenster",
      "F9 / 1 bis 4", "Bildschirmfoto / Größe der Ansicht im Vollbild"},
     "Menüs",
     "Alt oder F10 öffnet die Menüleiste, die Pfeiltasten bewegen, Eingabe wählt und Esc "
     "schließt sie; das Spiel wartet so lange. Spiel: Sprache, zurück zum Spiel, beenden. "
     "Anzeige: Vollbild in niedriger oder hoher Auflösung, 16-Bit-Farben, Standardgröße, "
     "Auflösung ändern. Ton: Musik, Effekte, Musikqualität. Hilfe: dieses Handbuch und Info."},
    {"ESP", "es", "Ayuda de Kwendo", "Cómo se juega",
     "Elija uno de los dos personajes y una misión, lea las instrucciones y pulse la barra "
     "espaciadora. Recorra el paisaje, recoja todas las llaves y la energía y aléjese de los "
     "animales e insectos que atacan. Cuando se toma la última llave caen las barreras: llegue "
     "hasta su compañero para terminar la misión.",
     "Teclas",
     {"Flechas", "andar y girar", "Espacio, Control", "acciones", "Esc", "menús",
      "F1 / F2 / F3", "ayuda / música / efectos de sonido", "F4, Alt+Intro",
      "pantalla completa o ventana", "F9 / 1 a 4",
      "captura / tamaño de la vista en pantalla completa"},
     "Menús",
     "Alt o F10 abre la barra de menús, las flechas se mueven, Intro elige y Esc la cierra; "
     "mientras tanto el juego espera. Juego: idioma, volver al juego, salir. Pantalla: pantalla "
     "completa en baja o alta resolución, color de 16 bits, tamaño estándar, cambiar "
     "resolución. Sonido: música, efectos y calidad de la música. Ayuda: este manual y Acerca "
     "de."},
    {"ITA", "it", "Guida di Kwendo", "Come si gioca",
     "Scegli uno dei due personaggi e una missione, leggi il briefing e premi la barra "
     "spaziatrice. Attraversa il paesaggio, raccogli tutte le chiavi e l'energia e stai lontano "
     "dagli animali e dagli insetti che attaccano. Presa l'ultima chiave, le barriere cadono: "
     "raggiungi il tuo compagno per finire la missione.",
     "Tasti",
     {"Frecce", "camminare e girare", "Spazio, Ctrl", "azioni", "Esc", "menu",
      "F1 / F2 / F3", "guida / musica / effetti sonori", "F4, Alt+Invio",
      "schermo intero o finestra", "F9 / da 1 a 4",
      "istantanea / dimensione della vista a schermo intero"},
     "Menu",
     "Alt o F10 apre la barra dei menu, le frecce si spostano, Invio sceglie ed Esc chiude; "
     "intanto il gioco attende. Gioco: lingua, torna al gioco, esci. Schermo: schermo intero a "
     "bassa o alta risoluzione, colori a 16 bit, dimensione standard, cambia risoluzione. "
     "Suono: musica, effetti e qualità della musica. Aiuto: questa guida e Informazioni."},
    {"POR", "pt", "Ajuda do Kwendo", "Como jogar",
     "Escolha uma das duas personagens e uma missão, leia as instruções e prima a barra de "
     "espaços. Percorra a paisagem, apanhe todas as chaves e a energia e afaste-se dos animais "
     "e insetos que atacam. Quando a última chave é apanhada, as barreiras caem: alcance o seu "
     "parceiro para terminar a missão.",
     "Teclas",
     {"Setas", "andar e rodar", "Espaço, Ctrl", "ações", "Esc", "menus", "F1 / F2 / F3",
      "ajuda / música / efeitos sonoros", "F4, Alt+Enter", "ecrã completo ou janela",
      "F9 / 1 a 4", "captura / tamanho da vista em ecrã completo"},
     "Menus",
     "Alt ou F10 abre a barra de menus, as setas deslocam, Enter escolhe e Esc fecha; entretanto "
     "o jogo espera. Jogo: idioma, voltar ao jogo, sair. Ecrã: ecrã completo em baixa ou alta "
     "resolução, cores de 16 bits, tamanho padrão, mudar a resolução. Som: música, efeitos e "
     "qualidade da música. Ajuda: este manual e Acerca de."},
};

} // namespace

std::string help_manual(const char* abbreviation) {
    const manual_texts* m = &kManuals[0];
    for (const manual_texts& t : kManuals)
        if (abbreviation && std::strcmp(t.abbreviation, abbreviation) == 0) m = &t;
    std::string h = "<!DOCTYPE html>\n<html lang=\"" + std::string(m->lang) +
                    "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + m->title +
                    "</title>\n<style>body{font-family:sans-serif;max-width:44em;margin:2em auto;"
                    "line-height:1.5}th{text-align:left;padding-right:2em}</style>\n</head>\n"
                    "<body>\n<h1>" + m->title + "</h1>\n<h2>" + m->play_head + "</h2>\n<p>" +
                    m->play + "</p>\n<h2>" + m->keys_head + "</h2>\n<table>\n";
    for (int i = 0; i < 12; i += 2)
        h += std::string("<tr><th>") + m->keys[i] + "</th><td>" + m->keys[i + 1] + "</td></tr>\n";
    h += std::string("</table>\n<h2>") + m->menus_head + "</h2>\n<p>" + m->menus +
         "</p>\n</body>\n</html>\n";
    return h;
}

} // namespace content
