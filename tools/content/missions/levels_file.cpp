// The levels file of each language: the layout of the briefing screen, the
// credits, and for every mission its name, files, background colour, type,
// briefing lines, picture and music. The missions are the same in every
// language; only the texts differ. Texts are Windows-1252 (accented letters
// as \x escapes); the file uses CR LF line ends, as its reader requires.
#include "tools/content/missions/missions.h"
#include "tools/content/pictures/textures.h"
#include "tools/content/text/game_texts.h"

namespace content {

namespace {

// What a player reads about one mission, in one language.
struct MissionText {
    const char* name;
    std::vector<const char*> briefing; // at most 20 lines, each short enough for the goal panel
};

struct LanguageText {
    const char* abbreviation;
    MissionText missions[4]; // levels 1, 2, 3, 29
    // Credits: each entry is the credit's lines joined by '#'; '@' starts a faded line.
    std::vector<const char*> credits;
};

const std::vector<LanguageText>& language_texts() {
    static const std::vector<LanguageText> table = {
        {"ENG",
         {{"The Green Valley",
           {"Find the three keys in the valley.", "The gate opens with the last key.",
            "Your friend waits behind the gate.", "Keep away from the fire pit!"}},
          {"The Rolling Ravine",
           {"Boulders roll down the eastern lane.", "Keep to the western path.",
            "Left and right step sideways here.", "Take the three keys to open the wall."}},
          {"The Lake and the Fire Field",
           {"Many animals live around the lake.", "Stay on the path and take the keys.",
            "The raft crosses the water.", "The stones in the fire sink under you."}},
          {"How to Play",
           {"Arrows walk and turn, space jumps.", "Take every key to open the gate.",
            "Hearts and flasks give energy.", "Reach your friend to win."}}},
         {"DESIGN#@THE KWENDO TEAM", "LANDSCAPES#@THE KWENDO TEAM", "MUSIC#@THE KWENDO TEAM",
          "THANKS FOR PLAYING#"}},
        {"FRA",
         {{"La Vall\xE9" "e Verte",
           {"Trouve les trois cl\xE9s de la vall\xE9" "e.",
            "La porte s'ouvre avec la derni\xE8re cl\xE9.", "Ton ami t'attend derri\xE8re la porte.",
            "\xC9loigne-toi de la fosse de feu !"}},
          {"Le Ravin des Rochers",
           {"Des rochers roulent \xE0 l'est.", "Reste sur le chemin de l'ouest.",
            "Gauche et droite font un pas de c\xF4t\xE9.",
            "Prends les trois cl\xE9s pour ouvrir le mur."}},
          {"Le Lac et le Champ de Feu",
           {"Beaucoup d'animaux vivent pr\xE8s du lac.", "Reste sur le chemin, prends les cl\xE9s.",
            "Le radeau traverse l'eau.", "Les pierres du feu s'enfoncent sous toi."}},
          {"Comment Jouer",
           {"Les fl\xE8" "ches marchent, espace saute.", "Prends toutes les cl\xE9s pour la porte.",
            "C\x9Curs et fioles donnent de l'\xE9nergie.", "Rejoins ton ami pour gagner."}}},
         {"CONCEPTION#@L'\xC9QUIPE KWENDO", "PAYSAGES#@L'\xC9QUIPE KWENDO",
          "MUSIQUE#@L'\xC9QUIPE KWENDO", "MERCI D'AVOIR JOU\xC9#"}},
        {"DEU",
         {{"Das Gr\xFCne Tal",
           {"Finde die drei Schl\xFCssel im Tal.", "Mit dem letzten Schl\xFCssel \xF6" "ffnet",
            "sich das Tor. Dein Freund wartet dahinter.", "Halte dich vom Feuerloch fern!"}},
          {"Die Rollende Schlucht",
           {"Felsen rollen auf der Ostseite.", "Bleib auf dem Weg im Westen.",
            "Links und rechts gehen hier seitw\xE4rts.",
            "Drei Schl\xFCssel \xF6" "ffnen die Mauer."}},
          {"Der See und das Feuerfeld",
           {"Viele Tiere leben um den See.", "Bleib auf dem Weg, nimm die Schl\xFCssel.",
            "Das Flo\xDF f\xE4hrt \xFC" "ber das Wasser.",
            "Die Steine im Feuer sinken unter dir."}},
          {"So wird gespielt",
           {"Pfeiltasten gehen, Leertaste springt.", "Alle Schl\xFCssel \xF6" "ffnen das Tor.",
            "Herzen und Flaschen geben Energie.", "Erreiche deinen Freund zum Sieg."}}},
         {"ENTWURF#@DAS KWENDO-TEAM", "LANDSCHAFTEN#@DAS KWENDO-TEAM", "MUSIK#@DAS KWENDO-TEAM",
          "DANKE F\xDCR DAS SPIELEN#"}},
        {"ESP",
         {{"El Valle Verde",
           {"Encuentra las tres llaves del valle.", "La puerta se abre con la \xFAltima llave.",
            "Tu amigo espera tras la puerta.", "\xA1" "Al\xE9jate del foso de fuego!"}},
          {"El Barranco Rodante",
           {"Las rocas ruedan por el este.", "Sigue el camino del oeste.",
            "Izquierda y derecha van de lado.", "Tres llaves abren el muro."}},
          {"El Lago y el Campo de Fuego",
           {"Muchos animales viven junto al lago.", "Sigue el camino y toma las llaves.",
            "La balsa cruza el agua.", "Las piedras del fuego se hunden."}},
          {"C\xF3mo Jugar",
           {"Las flechas andan, espacio salta.", "Toma todas las llaves para la puerta.",
            "Corazones y frascos dan energ\xED" "a.", "Llega hasta tu amigo para ganar."}}},
         {"DISE\xD1O#@EL EQUIPO KWENDO", "PAISAJES#@EL EQUIPO KWENDO", "M\xDASICA#@EL EQUIPO KWENDO",
          "\xA1GRACIAS POR JUGAR!#"}},
        {"ITA",
         {{"La Valle Verde",
           {"Trova le tre chiavi nella valle.", "Il cancello si apre con l'ultima chiave.",
            "Il tuo amico aspetta dietro il cancello.", "Stai lontano dalla fossa di fuoco!"}},
          {"Il Burrone dei Massi",
           {"I massi rotolano a est.", "Resta sul sentiero a ovest.",
            "Sinistra e destra vanno di lato.", "Tre chiavi aprono il muro."}},
          {"Il Lago e il Campo di Fuoco",
           {"Molti animali vivono intorno al lago.", "Resta sul sentiero, prendi le chiavi.",
            "La zattera attraversa l'acqua.", "Le pietre nel fuoco affondano."}},
          {"Come si Gioca",
           {"Le frecce camminano, spazio salta.", "Tutte le chiavi aprono il cancello.",
            "Cuori e fiaschette danno energia.", "Raggiungi il tuo amico per vincere."}}},
         {"PROGETTO#@LA SQUADRA KWENDO", "PAESAGGI#@LA SQUADRA KWENDO",
          "MUSICA#@LA SQUADRA KWENDO", "GRAZIE PER AVER GIOCATO#"}},
        {"POR",
         {{"O Vale Verde",
           {"Encontra as tr\xEAs chaves do vale.", "O port\xE3o abre com a \xFAltima chave.",
            "O teu amigo espera atr\xE1s do port\xE3o.", "Afasta-te do fosso de fogo!"}},
          {"A Ravina Rolante",
           {"As rochas rolam pelo leste.", "Fica no caminho do oeste.",
            "Esquerda e direita andam de lado.", "Tr\xEAs chaves abrem o muro."}},
          {"O Lago e o Campo de Fogo",
           {"Muitos animais vivem junto ao lago.", "Fica no caminho e apanha as chaves.",
            "A jangada atravessa a \xE1gua.", "As pedras do fogo afundam."}},
          {"Como Jogar",
           {"As setas andam, espa\xE7o salta.", "Apanha as chaves para o port\xE3o.",
            "Cora\xE7\xF5" "es e frascos d\xE3o energia.", "Chega ao teu amigo para ganhar."}}},
         {"DESENHO#@A EQUIPA KWENDO", "PAISAGENS#@A EQUIPA KWENDO", "M\xDASICA#@A EQUIPA KWENDO",
          "OBRIGADO POR JOGAR#"}},
    };
    return table;
}

} // namespace

std::vector<MissionBriefing> mission_briefings(const std::string& abbreviation) {
    std::vector<MissionBriefing> out;
    const std::vector<MissionPlan>& plans = mission_plans();
    for (const LanguageText& t : language_texts()) {
        if (abbreviation != t.abbreviation) continue;
        for (size_t i = 0; i < plans.size() && i < 4; i++)
            out.push_back(MissionBriefing{plans[i].level, {t.missions[i].briefing.begin(),
                                                           t.missions[i].briefing.end()}});
    }
    return out;
}

std::vector<std::string> mission_names(const std::string& abbreviation) {
    std::vector<std::string> out;
    for (const LanguageText& t : language_texts())
        if (abbreviation == t.abbreviation)
            for (const MissionText& m : t.missions)
                out.push_back(m.name);
    return out;
}

std::string levels_file_text(const std::string& abbreviation) {
    const LanguageText* lt = nullptr;
    for (const LanguageText& t : language_texts())
        if (abbreviation == t.abbreviation) lt = &t;
    if (lt == nullptr) return {};

    std::string s;
    auto line = [&](const std::string& l) { s += l + "\r\n"; };
    line("// Missions of Kwendo: names, files, briefings, pictures and music.");
    line("DEFAULT_BITMAP gfx\\briefing.pcx");
    line("RADAR_X 272");
    line("RADAR_Y 8");
    // The goal lines go inside the framed panel of the briefing pictures.
    const GoalPanel& panel = goal_panel();
    line("MISSION_GOAL_WIDTH " + std::to_string(panel.line_width));
    line("MISSION_GOAL_HEIGHT " + std::to_string(panel.line_height));
    line("MISSION_GOAL_FIRST_Y " + std::to_string(panel.first_y));
    line("MISSION_GOAL_SEPARATION_Y 1");
    for (const char* credit : lt->credits)
        line(std::string("CREDITS ") + credit);

    // Every mission shares the cloud sky: with the sky switched off, its
    // average colour (in percent, as the game reads SOLID_*) fills the
    // background instead.
    const std::array<int, 3> solid = sky_colour_percent();
    const std::vector<MissionPlan>& plans = mission_plans();
    for (size_t i = 0; i < plans.size() && i < 4; i++) {
        const MissionPlan& m = plans[i];
        const MissionText& t = lt->missions[i];
        line("");
        line("LEVEL " + std::to_string(m.level));
        line(std::string("NAME ") + t.name);
        line("AREA_DEF " + m.def_file);
        line("AREA_MAP " + m.map_file);
        line("LEVEL_TYPE " + std::to_string(m.level_type));
        line("SOLID_RED " + std::to_string(solid[0]));
        line("SOLID_GREEN " + std::to_string(solid[1]));
        line("SOLID_BLUE " + std::to_string(solid[2]));
        for (const char* msg : t.briefing)
            line(std::string("MESSAGE ") + msg);
        line("BITMAP gfx\\brief" + std::to_string(m.level) + ".pcx");
        // The help level plays the first mission's music.
        line("MUSIC music\\mission" + std::to_string(m.level == 29 ? 1 : m.level) + ".s3m");
    }
    return s;
}

} // namespace content
