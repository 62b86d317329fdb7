// The game's menus and on-screen messages in six languages, laid out so that
// each text keeps the proportions of its font: the builder knows the glyph
// widths and sizes every menu box and message box from the texts it holds.
#include "tools/content/text/game_texts.h"

#include "app/game_menus.h"
#include "app/messages.h"
#include "app/records.h"

#include "tools/content/attract/attract.h"
#include "tools/content/missions/missions.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

namespace content {

namespace {

constexpr int kLanguages = 6;
using Tr = std::array<const char*, kLanguages>; // ENG FRA DEU ESP ITA POR, UTF-8

// clang-format off
const std::map<std::string, Tr>& words() {
    static const std::map<std::string, Tr> w = {
        {"title", {"KWENDO", "KWENDO", "KWENDO", "KWENDO", "KWENDO", "KWENDO"}},
        {"new_game", {"New game", "Nouvelle partie", "Neues Spiel", "Nueva partida", "Nuova partita", "Novo jogo"}},
        {"leave", {"Leave the mission", "Quitter la mission", "Mission verlassen", "Abandonar la misión", "Abbandona la missione", "Abandonar a missão"}},
        {"setup", {"Game setup", "Réglages du jeu", "Spieleinstellungen", "Ajustes del juego", "Impostazioni di gioco", "Definições do jogo"}},
        {"options", {"Options", "Options", "Optionen", "Opciones", "Opzioni", "Opções"}},
        {"scores", {"High scores", "Meilleurs scores", "Bestenliste", "Récords", "Punteggi migliori", "Recordes"}},
        {"help", {"Help", "Aide", "Hilfe", "Ayuda", "Aiuto", "Ajuda"}},
        {"quit", {"Quit", "Quitter", "Beenden", "Salir", "Esci", "Sair"}},
        {"sky", {"Sky", "Ciel", "Himmel", "Cielo", "Cielo", "Céu"}},
        {"fog", {"Fog", "Brouillard", "Nebel", "Niebla", "Nebbia", "Nevoeiro"}},
        {"on", {"on", "oui", "an", "sí", "sì", "sim"}},
        {"off", {"off", "non", "aus", "no", "no", "não"}},
        {"colon", {": ", " : ", ": ", ": ", ": ", ": "}},
        {"back", {"Back", "Retour", "Zurück", "Volver", "Indietro", "Voltar"}},
        {"music", {"Music", "Musique", "Musik", "Música", "Musica", "Música"}},
        {"effects", {"Effects", "Effets", "Effekte", "Efectos", "Effetti", "Efeitos"}},
        {"silent", {"silent", "muet", "stumm", "silencio", "muto", "mudo"}},
        {"no_sound", {"no sound", "pas de son", "kein Ton", "sin sonido", "niente audio", "sem som"}},
        {"full", {"Full screen", "Plein écran", "Vollbild", "Pantalla completa", "Schermo intero", "Ecrã inteiro"}},
        {"window", {"Window", "Fenêtre", "Fenster", "Ventana", "Finestra", "Janela"}},
        {"low", {"Low resolution", "Basse résolution", "Niedrige Auflösung", "Baja resolución", "Bassa risoluzione", "Baixa resolução"}},
        {"high", {"High resolution", "Haute résolution", "Hohe Auflösung", "Alta resolución", "Alta risoluzione", "Alta resolução"}},
        {"quit_q", {"Quit Kwendo?", "Quitter Kwendo ?", "Kwendo beenden?", "¿Salir de Kwendo?", "Uscire da Kwendo?", "Sair do Kwendo?"}},
        {"yes", {"Yes", "Oui", "Ja", "Sí", "Sì", "Sim"}},
        {"no", {"No", "Non", "Nein", "No", "No", "Não"}},
        {"records", {"Mission records", "Records des missions", "Missionsrekorde", "Récords de las misiones", "Record delle missioni", "Recordes das missões"}},
        {"leave_q", {"Leave the mission?", "Quitter la mission ?", "Mission verlassen?", "¿Abandonar la misión?", "Abbandonare la missione?", "Abandonar a missão?"}},
        {"new_score", {"New mission record!", "Nouveau record !", "Neuer Rekord!", "¡Nuevo récord!", "Nuovo record!", "Novo recorde!"}},
        {"type_name", {"Type your name", "Tapez votre nom", "Gib deinen Namen ein", "Escribe tu nombre", "Scrivi il tuo nome", "Escreve o teu nome"}},
        {"keep", {"Keep the record", "Garder le record", "Rekord speichern", "Guardar el récord", "Salva il record", "Guardar o recorde"}},
        {"lost", {"You did not make it", "Mission échouée", "Nicht geschafft", "No lo has logrado", "Non ce l'hai fatta", "Não conseguiste"}},
        {"again", {"Try again", "Réessayer", "Noch einmal", "Reintentar", "Riprova", "Tentar de novo"}},
        {"to_menus", {"Back to the menus", "Retour aux menus", "Zurück zu den Menüs", "Volver a los menús", "Torna ai menu", "Voltar aos menus"}},
        {"missions", {"Missions", "Missions", "Missionen", "Misiones", "Missioni", "Missões"}},
        {"choose_lr", {"Left and right choose", "Gauche, droite : choisir", "Links, rechts: wählen", "Izquierda, derecha: elegir", "Sinistra, destra: scegli", "Esquerda, direita: escolher"}},
        {"mission", {"Mission", "Mission", "Mission", "Misión", "Missione", "Missão"}},
        {"change_char", {"Change character", "Changer de personnage", "Figur wechseln", "Cambiar de personaje", "Cambia personaggio", "Mudar de personagem"}},
        {"choose_char", {"Choose your character", "Choisissez votre personnage", "Wähle deine Figur", "Elige tu personaje", "Scegli il personaggio", "Escolhe a personagem"}},
        {"char_a", {"Ama", "Ama", "Ama", "Ama", "Ama", "Ama"}},
        {"char_b", {"Kofi", "Kofi", "Kofi", "Kofi", "Kofi", "Kofi"}},
        // On-screen messages.
        {"m_loading", {"Loading…", "Chargement…", "Wird geladen…", "Cargando…", "Caricamento…", "A carregar…"}},
        {"m_one_key", {"One key left!", "Plus qu'une clé !", "Nur noch ein Schlüssel!", "¡Queda una llave!", "Manca una chiave!", "Falta uma chave!"}},
        {"m_all_keys", {"All keys found! Find your partner.", "Toutes les clés ! Rejoignez l'autre.", "Alle Schlüssel! Finde deinen Partner.", "¡Todas las llaves! Busca a tu pareja.", "Tutte le chiavi! Trova il compagno.", "Todas as chaves! Encontra o teu par."}},
        {"m_press_key", {"Press a key", "Appuyez sur une touche", "Drücke eine Taste", "Pulsa una tecla", "Premi un tasto", "Prime uma tecla"}},
        {"m_demo", {"Demo", "Démo", "Demo", "Demo", "Demo", "Demo"}},
        {"m_mission_fmt", {"Mission %d", "Mission %d", "Mission %d", "Misión %d", "Missione %d", "Missão %d"}},
        {"m_keys", {"Keys", "Clés", "Schlüssel", "Llaves", "Chiavi", "Chaves"}},
        {"m_keys_fmt", {"%d keys left", "Encore %d clés", "Noch %d Schlüssel", "Quedan %d llaves", "Mancano %d chiavi", "Faltam %d chaves"}},
        // Shown only after the last mission: the end of the whole journey.
        {"m_won", {"The journey is over: together at last!", "Le voyage s'achève : enfin réunis !", "Die Reise ist vorbei: endlich vereint!", "¡Fin del viaje: por fin juntos!", "Il viaggio è finito: di nuovo insieme!", "A viagem acabou: juntos por fim!"}},
        {"m_paused", {"Paused", "Pause", "Pause", "Pausa", "Pausa", "Pausa"}},
        {"m_recording", {"Recording a demo", "Enregistrement d'une démo", "Demo wird aufgenommen", "Grabando una demo", "Registrazione demo", "A gravar uma demo"}},
        {"m_space", {"Press the space bar to begin", "Espace pour commencer", "Leertaste zum Starten", "Pulsa espacio para empezar", "Premi spazio per iniziare", "Prime espaço para começar"}},
        {"m_go_on", {"Press the space bar to go on", "Espace pour continuer", "Weiter mit der Leertaste", "Pulsa espacio para continuar", "Premi spazio per continuare", "Prime espaço para continuar"}},
    };
    return w;
}
// clang-format on

std::string word(const std::string& id, int lang) {
    return utf8_to_cp1252(words().at(id)[static_cast<size_t>(lang)]);
}

// One menu line as the menu file describes it.
struct Line {
    int type;
    int value;
    int notif;
    int align;
    std::vector<std::string> options; // already Windows-1252
    int font = 1;                     // 1 proportional, 2 fixed pitch
};

struct Menu {
    std::string section;
    std::vector<Line> lines;
    int default_line; // from 1; 0: none
    int line_height;  // design pixels
    int space;
    int y;            // top in design pixels; -1 centred below the title
    int escape;       // 0: the default (1)
    int timeout;      // 0: the default
};

constexpr int kSelect = 2, kAll = 50; // select; select, left and right
// Menus are shown over the title picture: centred in the rows between these,
// below the game's name.
constexpr int kMenuTop = kTitleLetteringBottom + 6, kMenuBottom = 236;
constexpr int kHelpLevel = 29; // the help level: no mission of the menus

Line text(const std::string& t) {
    return Line{1, 0, 0, 1, {t}};
}
Line item(int value, const std::string& t) {
    return Line{4, value, kSelect, 1, {t}};
}
Line multi(int value, int notif, std::vector<std::string> options, int align = 1) {
    return Line{8, value, notif, align, std::move(options)};
}

std::vector<Menu> menus(const BuiltFont& font, const std::vector<Mission>& missions, int l) {
    auto w = [l](const char* id) { return word(id, l); };
    auto onoff = [&](const char* id) {
        return std::vector<std::string>{w(id) + w("colon") + w("off"),
                                        w(id) + w("colon") + w("on")};
    };
    // Volume: option 0 carries the slider track after the last blank, one
    // marker and nine dashes as the game shows it, so that it is measured at
    // the width it is drawn.
    auto volume = [&](const char* id) {
        return std::vector<std::string>{w(id) + " *---------", w(id) + w("colon") + w("silent"),
                                        w(id) + w("colon") + w("off"),
                                        w(id) + w("colon") + w("no_sound")};
    };
    // The Missions line shows the chosen mission's name in place of its text,
    // which is the widest of the names, so that the menu is laid out for it.
    std::string widest_name = "< " + w("mission") + " >", widest_mission;
    for (const std::string& name :
         mission_names(missions, languages()[static_cast<size_t>(l)].abbreviation)) {
        if (font_natural_width(font, name) > font_natural_width(font, widest_name)) widest_name = name;
        if (font_natural_width(font, name) > font_natural_width(font, widest_mission)) widest_mission = name;
    }
    std::vector<Menu> m;
    m.push_back(Menu{"Main Menu",
                     {multi(1001, kSelect, {w("new_game"), w("leave")}), item(1002, w("setup")),
                      item(1005, w("options")), item(1003, w("scores")), item(1004, w("help")),
                      item(1006, w("quit"))},
                     1, 18, 6, -1, 0, 0});
    m.push_back(Menu{"Game Setup",
                     {multi(2001, kAll, onoff("sky")), multi(2002, kAll, onoff("fog")),
                      text(" "), item(2004, w("back"))},
                     1, 18, 6, -1, 2004, 0});
    m.push_back(Menu{"Options",
                     {multi(3001, kAll, volume("music"), 2), multi(3002, kAll, volume("effects"), 2),
                      multi(3003, kSelect, {w("window"), w("full")}), item(3004, w("low")),
                      item(3005, w("high")), item(3006, w("back"))},
                     1, 18, 6, -1, 3006, 0});
    m.push_back(Menu{"Quit", {text(w("quit_q")), item(4001, w("yes")), item(4002, w("no"))}, 3, 18, 8,
                     -1, 4002, 0});
    // Mission records: lines 4101, 4102 ... show the first, second ...
    // mission's record, filled in by the game in a fixed-pitch font at a
    // constant length (RECORD_LINE_CHARS), which the placeholder keeps.
    // At the fixed pitch such a line is the menu's widest text; the line
    // height keeps it within the screen at the font's proportions.
    // One line for each mission of the Missions menu (the help level is
    // none), at least five; beyond five the blank lines go, and the lines
    // close up and shrink until the menu fits below the game's name, or, for
    // very many missions, on the whole screen.
    auto record = [](int value) {
        return Line{2, value, 0, 2, {std::string(RECORD_LINE_CHARS, 'M')}, 2};
    };
    int records = 0;
    for (const Mission& mission : missions)
        records += mission.plan.level >= 1 && mission.plan.level < kHelpLevel ? 1 : 0;
    records = std::max(records, 5);
    std::vector<Line> scores = {text(w("records"))};
    if (records == 5) scores.push_back(text(" "));
    for (int k = 1; k <= records; ++k)
        scores.push_back(record(4100 + k));
    if (records == 5) scores.push_back(text(" "));
    scores.push_back(item(5006, w("back")));
    const int n = static_cast<int>(scores.size());
    int height = 12, space = 4, top = -1;
    auto fits = [&](int room) { return n * height + (n - 1) * space <= room; };
    constexpr int kBelowName = kMenuBottom - kMenuTop;
    while (!fits(kBelowName) && space > 1)
        space--;
    while (!fits(kBelowName) && height > 8)
        height--;
    if (!fits(kBelowName)) {
        while (!fits(kMenuBottom - 4) && height > 1)
            height--;
        top = std::max(0, (240 - (n * height + (n - 1) * space)) / 2);
    }
    m.push_back(Menu{"High-Scores", scores, n, height, space, top, 5006, 0});
    m.push_back(Menu{"Quit Game",
                     {text(w("leave_q")), text(" "), text(" "), item(11005, w("yes")),
                      item(6005, w("no"))},
                     5, 18, 4, -1, 6005, 0});
    // A won mission's new record: 6001 shows the mission and its time (the
    // game makes its rectangle as wide as that text, like the Missions line,
    // so the menu is laid out for the widest name and a long time), 6002 the
    // name being typed and the cursor (the game sizes and centres it as it
    // grows, as it does 6001); selecting 6003, escape or the time-out keeps
    // the record.
    // The menu stands above the figures of the two characters: four lines,
    // the request for the name on the first.
    const std::string widest_entry = widest_mission + " 99:59.99";
    constexpr int kRecordTop = 4, kRecordLine = 16, kRecordSpace = 2;
    static_assert(kRecordTop + 4 * kRecordLine + 3 * kRecordSpace <= kFiguresTop);
    m.push_back(Menu{"Enter High-Score",
                     {text(w("new_score") + " " + w("type_name")), Line{2, 6001, 0, 1, {widest_entry}},
                      Line{2, 6002, 0, 1, {std::string(RECORD_NAME_SIZE - 1, 'M') + "_"}},
                      item(6003, w("keep"))},
                     4, kRecordLine, kRecordSpace, kRecordTop, 6003, 600000});
    m.push_back(Menu{"Restart",
                     {text(w("lost")), text(" "), text(" "), item(11004, w("again")),
                      item(11005, w("to_menus"))},
                     4, 18, 4, -1, 0, 0});
    m.push_back(Menu{"Missions",
                     {text(w("missions")), text(w("choose_lr")), text(" "),
                      multi(12004, kAll, {widest_name}), text(" "), item(12008, w("change_char")),
                      item(13001, w("back"))},
                     4, 16, 4, -1, 13001, 0});
    m.push_back(Menu{"Help", {item(2004, w("back"))}, 1, 14, 0, 214, 2004, 60000});
    m.push_back(Menu{"Characters",
                     {text(w("choose_char")), text(" "), item(14003, w("char_a")),
                      item(14004, w("char_b")), text(" "), item(14006, w("back"))},
                     3, 18, 4, -1, 14006, 0});
    return m;
}

std::string key2(const char* name, int n) {
    char k[32];
    std::snprintf(k, sizeof k, "%s_%02d", name, n);
    return k;
}

// Width of a line's text as the game measures it when it lays out a menu:
// the natural width in the proportional font, a whole cell a character in
// the fixed-pitch one.
int line_width(const BuiltFont& font, const Line& line, const std::string& t) {
    return line.font == 1 ? font_natural_width(font, t) : font.cell_w * static_cast<int>(t.size());
}

// Widest text of a menu at the main font's proportions.
int widest(const BuiltFont& font, const Menu& menu) {
    int w = 0;
    for (const Line& line : menu.lines)
        for (const std::string& t : line.options)
            w = std::max(w, line_width(font, line, t));
    return w;
}

std::vector<TextSection> menu_file(const BuiltFont& font, const std::vector<Mission>& missions,
                                   int lang) {
    std::vector<TextSection> out;
    for (const Menu& menu : menus(font, missions, lang)) {
        const int n = static_cast<int>(menu.lines.size());
        const int h = menu.line_height;
        const int box_h = n * h + (n - 1) * menu.space;
        int box_w = widest(font, menu) * h / font.cell_h;
        box_w = std::clamp(box_w, 1, 304);
        const int x = (320 - box_w) / 2;
        const int y =
            menu.y >= 0 ? menu.y : kMenuTop + std::max(0, kMenuBottom - kMenuTop - box_h) / 2;
        TextSection s{menu.section, {}};
        auto put = [&s](const std::string& k, const std::string& v) { s.keys.emplace_back(k, v); };
        put("NbLines", std::to_string(n));
        put("Position", std::to_string(-x) + "," + std::to_string(-y) + "," +
                            std::to_string(-box_w) + "," + std::to_string(-box_h));
        put("Space", std::to_string(-0 + menu.space));
        put("Transparency", "45");
        put("Delay", "150");
        if (menu.timeout) put("Timeout", std::to_string(menu.timeout));
        if (menu.default_line) put("Default", std::to_string(menu.default_line));
        if (menu.escape) put("Escape", std::to_string(menu.escape));
        for (int i = 0; i < n; ++i) {
            const Line& line = menu.lines[static_cast<size_t>(i)];
            const int k = i + 1;
            put(key2("Type", k), std::to_string(line.type));
            if (line.type == 8) put(key2("NbOptions", k), std::to_string(line.options.size()));
            if (line.type != 1) {
                put(key2("Value", k), std::to_string(line.value));
                put(key2("Notif", k), std::to_string(line.notif));
            }
            put(key2("Font", k), std::to_string(line.font));
            put(key2("Align", k), std::to_string(line.align));
            if (line.options.size() == 1) {
                put(key2("Line", k), line.options[0]);
            } else {
                for (size_t o = 0; o < line.options.size(); ++o) {
                    char key[48];
                    std::snprintf(key, sizeof key, "Line_%02d_%02d", k, static_cast<int>(o) + 1);
                    put(key, line.options[o]);
                }
            }
        }
        out.push_back(std::move(s));
    }
    return out;
}

struct Message {
    const char* text;   // word id of the text
    const char* format; // word id of the format, or null
    const char* sample; // the argument that sizes the box (formats only; null: the screen's width)
    int y, height;      // design pixels
    int transparency;
};

std::vector<TextSection> messages_file(const BuiltFont& font, int lang) {
    const Message table[MESSAGE_COUNT] = {
        {"m_loading", nullptr, nullptr, 210, 20, 0}, // below the briefing's goal panel
        {"m_one_key", nullptr, nullptr, 196, 16, 0},
        {"m_all_keys", nullptr, nullptr, 196, 16, 0},
        {"m_press_key", nullptr, nullptr, 218, 14, 30},
        {"m_demo", nullptr, nullptr, 200, 14, 30}, // clear of the credits and the title lettering
        {"mission", "m_mission_fmt", "29", 12, 18, 0},
        {"m_keys", "m_keys_fmt", "3", 196, 16, 0},
        {"m_won", nullptr, nullptr, 10, 18, 0}, // above the two figures
        {"m_paused", nullptr, nullptr, 104, 30, 0},
        {"mission", "%s", nullptr, 36, 24, 0}, // a level's name: the screen's width
        {"m_recording", nullptr, nullptr, 220, 12, 0},
        {"m_space", nullptr, nullptr, 224, 12, 0}, // below them
        {"m_go_on", nullptr, nullptr, 224, 12, 0}, // below the closing messages
    };
    static_assert(MESSAGE_PRESS_SPACE == 12 && MESSAGE_GO_ON == 13, "the table's order");
    std::vector<TextSection> out;
    TextSection head{"Messages", {{"NbMessages", std::to_string(MESSAGE_COUNT)}}};
    for (int n = 1; n <= MESSAGE_COUNT; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "Msg %02d", n);
        head.keys.emplace_back(key2("Message", n), name);
    }
    out.push_back(head);
    for (int n = 1; n <= MESSAGE_COUNT; ++n) {
        const Message& m = table[n - 1];
        const std::string t = word(m.text, lang);
        std::string f, shown = t;
        if (m.format) {
            f = m.format[0] == '%' ? std::string(m.format) : word(m.format, lang);
            char buf[256];
            if (!m.sample)
                buf[0] = '\0';
            else if (f == "%s")
                std::snprintf(buf, sizeof buf, "%s", m.sample);
            else
                std::snprintf(buf, sizeof buf, f.c_str(), std::atoi(m.sample));
            shown = buf;
        }
        // The game draws a text at its own proportions centred in its box, so
        // a box only needs to be wide enough for the longest text it shows.
        int w = m.format && !m.sample ? 312 : font_natural_width(font, shown) * m.height / font.cell_h;
        w = std::clamp(w, 20, 312);
        char name[32], rect[64];
        std::snprintf(name, sizeof name, "Msg %02d", n);
        std::snprintf(rect, sizeof rect, "%d,%d,%d,%d", -(320 - w) / 2, -m.y, -w, -m.height);
        TextSection s{name, {{"Text", t}}};
        if (m.format) s.keys.emplace_back("Format", f);
        s.keys.emplace_back("Rect", rect);
        s.keys.emplace_back("Font", "1");
        s.keys.emplace_back("Transparency", std::to_string(m.transparency));
        out.push_back(std::move(s));
    }
    return out;
}

std::vector<TextSection> language_file() {
    const auto& langs = languages();
    TextSection head{"Languages", {}};
    head.keys.emplace_back("NbLanguages", std::to_string(langs.size()));
    head.keys.emplace_back("MultiLanguages", "1");
    head.keys.emplace_back("Default", "1");
    std::vector<TextSection> out;
    for (size_t i = 0; i < langs.size(); ++i) {
        const int k = static_cast<int>(i) + 1;
        head.keys.emplace_back(key2("Included", k), "1");
        head.keys.emplace_back(key2("Language", k), std::string("Lang ") + langs[i].abbreviation);
    }
    out.push_back(head);
    for (size_t i = 0; i < langs.size(); ++i) {
        const int l = static_cast<int>(i);
        TextSection s{std::string("Lang ") + langs[i].abbreviation, {}};
        s.keys.emplace_back("Name", langs[i].name);
        s.keys.emplace_back("Abbreviation", langs[i].abbreviation);
        s.keys.emplace_back("Fullscreen", word("full", l));
        s.keys.emplace_back("Window", word("window", l));
        s.keys.emplace_back("Number", std::to_string(langs[i].number));
        s.keys.emplace_back("Characters", "1");
        out.push_back(std::move(s));
    }
    return out;
}

// Names the string files' prefix search could confuse: a section (or a key
// of one section) that begins with the name of a later one hides the later
// one from the search.
int check_prefixes(const std::string& file, const std::vector<TextSection>& sections,
                   std::string& error) {
    auto hides = [](const std::string& earlier, const std::string& later) {
        return earlier.compare(0, later.size(), later) == 0;
    };
    for (size_t i = 0; i < sections.size(); ++i) {
        for (size_t j = 0; j < i; ++j)
            if (hides(sections[j].name, sections[i].name)) {
                error = file + ": section [" + sections[i].name + "] is hidden behind [" +
                        sections[j].name + "]";
                return 0;
            }
        const auto& keys = sections[i].keys;
        for (size_t a = 0; a < keys.size(); ++a)
            for (size_t b = 0; b < a; ++b)
                if (hides(keys[b].first, keys[a].first)) {
                    error = file + ": key " + keys[a].first + " of [" + sections[i].name +
                            "] is hidden behind " + keys[b].first;
                    return 0;
                }
    }
    return 1;
}

// Checks every value of a string file's text against the font.
int check_font(const BuiltFont& font, const std::string& file, const std::string& text,
               std::string& error) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t eq = line.find('=');
        std::string missing;
        if (eq != std::string::npos && !font_covers(font, line.substr(eq + 1), missing)) {
            error = file + ": the font " + font.file + " has no glyph for " + missing + " in " + line;
            return 0;
        }
        start = end + 2;
    }
    return 1;
}

} // namespace

const std::vector<std::string>& menu_sections() {
    static const std::vector<std::string> s = {
        "Main Menu", "Game Setup",       "Options", "Quit",     "High-Scores", "Quit Game",
        "Enter High-Score", "Restart", "Missions", "Help", "Characters"};
    return s;
}

std::string utf8_to_cp1252(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int cp = b, len = 1;
        if (b >= 0xF0) {
            len = 4;
            cp = b & 0x07;
        } else if (b >= 0xE0) {
            len = 3;
            cp = b & 0x0F;
        } else if (b >= 0xC0) {
            len = 2;
            cp = b & 0x1F;
        }
        for (int k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<size_t>(len);
        int byte = -1;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) byte = cp;
        for (int c = 0x80; c < 0xA0 && byte < 0; ++c)
            if (cp1252_to_unicode(static_cast<unsigned char>(c)) == cp) byte = c;
        out += static_cast<char>(byte < 0 ? '?' : byte);
    }
    return out;
}

const GoalPanel& goal_panel() {
    // Lines of the small font's own height, starting four pixels inside the
    // frame, with four pixels to spare on either side.
    static const GoalPanel p{28, 70, 264, 136, 4, 78, 248, 14};
    return p;
}

int check_goal_lines(const BuiltFont& small_font, const std::string& where,
                     const std::vector<std::string>& lines, std::string& error) {
    const GoalPanel& p = goal_panel();
    const int bottom = p.y + p.height - p.frame;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The game draws a line at its natural width scaled to the line height.
        const int width = font_natural_width(small_font, line) * p.line_height / small_font.cell_h;
        if (width > p.line_width) {
            error = where + ": the briefing line \"" + line + "\" is " + std::to_string(width) +
                    " pixels wide; the goal panel holds " + std::to_string(p.line_width);
            return 0;
        }
        const int y = p.first_y + static_cast<int>(i) * (p.line_height + 1);
        if (y + p.line_height > bottom) {
            error = where + ": the briefing line \"" + line + "\" falls below the goal panel (" +
                    std::to_string(lines.size()) + " lines)";
            return 0;
        }
    }
    return 1;
}

int make_game_texts(const BuiltFont& main_font, const std::vector<Mission>& missions,
                    std::vector<TextFile>& files, std::vector<TextSection>& sections,
                    std::string& error) {
    const auto& langs = languages();
    TextSection msgs{"Messages", {}}, menu_names{"Menus", {}};
    auto file = [&error](const std::string& name, const std::vector<TextSection>& s,
                         TextFile& out) {
        out = TextFile{name, sections_text(s)};
        return check_prefixes(name, s, error);
    };
    TextFile lng, menu, msg;
    if (!file("DATA\\LANGUAGE.TXT", language_file(), lng)) return 0;
    files.push_back(lng);
    for (size_t i = 0; i < langs.size(); ++i) {
        const std::string abbr = langs[i].abbreviation;
        const int l = static_cast<int>(i);
        if (!file("DATA\\MENU_" + abbr + ".TXT", menu_file(main_font, missions, l), menu) ||
            !file("DATA\\MSG_" + abbr + ".TXT", messages_file(main_font, l), msg))
            return 0;
        if (!check_font(main_font, menu.name, menu.text, error) ||
            !check_font(main_font, msg.name, msg.text, error))
            return 0;
        files.push_back(menu);
        files.push_back(msg);
        msgs.keys.emplace_back("Messages_" + abbr, msg.name);
        menu_names.keys.emplace_back("Menu_" + abbr, menu.name);
    }
    TextSection app{"Application",
                    {{"FNTFile", "GFX\\MAINFONT.TXT"},
                     {"SmallFont", "GFX\\SMALLFNT.TXT"},
                     {"INIFile", "KWENDO.INI"},
                     {"LNGFile", "DATA\\LANGUAGE.TXT"},
                     {"PALFile", "GFX\\STARTUP.PAL"},
                     {"DMOFile", "data\\demos.txt"}}};
    sections = {app, msgs, menu_names};
    return 1;
}

int assemble_texts_txt(const std::vector<std::vector<TextSection>>& parts, std::string& text,
                       std::string& error) {
    std::vector<TextSection> all;
    for (const auto& part : parts)
        if (!merge_sections(all, part, error)) return 0;
    if (!check_prefixes("DATA\\TEXTS.TXT", all, error)) return 0;
    text = sections_text(all);
    return 1;
}

} // namespace content
