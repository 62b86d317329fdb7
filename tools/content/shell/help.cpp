// The manual in each language: the story, the characters, every creature and
// thing of the world with its picture, the ground, the missions, the keys,
// the menus, the settings and files and the command line. The missions are
// read from the levels file of the language, the things from the object
// types, so that the manual follows both.
#include "tools/content/shell/help_internal.h"
#include "tools/content/shell/shell.h"

#include "tools/content/fonts/fonts.h"
#include "tools/content/missions/missions.h"
#include "tools/content/world/world.h"

#include <cstring>
#include <set>

namespace content {

using help::Tr;

namespace {

// clang-format off
const Tr kTitle = {"Kwendo: the player's guide", "Kwendo : le guide du joueur", "Kwendo: das Spielerhandbuch", "Kwendo: guía del jugador", "Kwendo: guida del giocatore", "Kwendo: guia do jogador"};
// Every Tr holds one string per language, in the order of kAbbr in language_index (English,
// French, German, Spanish, Italian, Portuguese). help_manual picks one column with t(), so each
// new table must keep that order and fill all six entries.
const Tr kContents = {"Contents", "Sommaire", "Inhalt", "Índice", "Indice", "Índice"};

// Section headings like this one are used twice: in the contents list and as the section's h2.
// Both places escape them.
const Tr kStoryHead = {"The story", "L'histoire", "Die Geschichte", "La historia", "La storia", "A história"};
// The story goes through escape() before output, so it must stay plain text. A tag written here
// would show as literal characters.
const Tr kStory = {
    "Two friends have lost each other in a wild land of valleys, ravines, lakes and fire fields. You play one of them; the other is waiting for you somewhere at the far end of every mission. Take the keys that open the way, get past the animals and insects that guard the land, and find your friend.",
    "Deux amis se sont perdus de vue dans une contrée sauvage de vallées, de ravins, de lacs et de champs de feu. Vous incarnez l'un d'eux ; l'autre vous attend quelque part au bout de chaque mission. Ramassez les clés qui ouvrent le chemin, échappez aux animaux et aux insectes qui gardent le pays, et retrouvez votre ami.",
    "Zwei Freunde haben sich in einem wilden Land aus Tälern, Schluchten, Seen und Feuerfeldern aus den Augen verloren. Du spielst einen von beiden; der andere wartet am Ende jeder Mission irgendwo auf dich. Sammle die Schlüssel, die den Weg öffnen, komm an den Tieren und Insekten vorbei, die das Land bewachen, und finde deinen Freund.",
    "Dos amigos se han perdido en una tierra salvaje de valles, barrancos, lagos y campos de fuego. Tú eres uno de ellos; el otro te espera en algún lugar al final de cada misión. Recoge las llaves que abren el camino, esquiva a los animales e insectos que vigilan esas tierras y encuentra a tu amigo.",
    "Due amici si sono persi in una terra selvaggia di valli, burroni, laghi e campi di fuoco. Tu sei uno dei due; l'altro ti aspetta da qualche parte alla fine di ogni missione. Raccogli le chiavi che aprono la strada, supera gli animali e gli insetti che sorvegliano quelle terre e ritrova il tuo amico.",
    "Dois amigos perderam-se um do outro numa terra selvagem de vales, ravinas, lagos e campos de fogo. Tu és um deles; o outro espera por ti algures no fim de cada missão. Apanha as chaves que abrem o caminho, passa pelos animais e insetos que guardam aquelas terras e encontra o teu amigo."};

// Heading of the play section. That section prints the kPlay paragraphs first and the two kMoves
// blocks after them.
const Tr kPlayHead = {"How to play", "Comment jouer", "So wird gespielt", "Cómo se juega", "Come si gioca", "Como jogar"};
// Each entry becomes one escaped paragraph, in array order. The loop walks the whole array, so
// adding a row only needs a new six-language entry.
const Tr kPlay[] = {
    {"Choose New game in the main menu, then your character, then a mission: left and right go through the missions you have reached. Read the briefing and press the space bar to set off.",
     "Choisissez Nouvelle partie dans le menu principal, puis votre personnage, puis une mission : gauche et droite font défiler les missions déjà atteintes. Lisez le briefing et appuyez sur la barre d'espace pour partir.",
     "Wähle im Hauptmenü Neues Spiel, dann deine Figur, dann eine Mission: Links und rechts blättern durch die Missionen, die du schon erreicht hast. Lies die Einsatzbesprechung und drücke die Leertaste, um loszulegen.",
     "Elige Nueva partida en el menú principal, luego tu personaje y después una misión: izquierda y derecha recorren las misiones a las que ya has llegado. Lee las instrucciones y pulsa la barra espaciadora para empezar.",
     "Scegli Nuova partita nel menu principale, poi il personaggio e infine una missione: sinistra e destra scorrono le missioni già raggiunte. Leggi il briefing e premi la barra spaziatrice per partire.",
     "Escolhe Novo jogo no menu principal, depois a personagem e a seguir uma missão: esquerda e direita percorrem as missões a que já chegaste. Lê as instruções e carrega na barra de espaços para partir."},
    {"Take every key of the mission. When the last key is taken, the gates and walls that close the way disappear: walk up to your friend and the mission is won. Winning a mission opens the next one.",
     "Ramassez toutes les clés de la mission. Quand la dernière est prise, les portes et les murs qui barrent le chemin disparaissent : rejoignez votre ami et la mission est gagnée. Chaque mission gagnée ouvre la suivante.",
     "Sammle alle Schlüssel der Mission. Mit dem letzten Schlüssel verschwinden die Tore und Mauern, die den Weg versperren: Geh zu deinem Freund, und die Mission ist geschafft. Jede geschaffte Mission schaltet die nächste frei.",
     "Recoge todas las llaves de la misión. Al coger la última desaparecen las puertas y los muros que cierran el paso: llega hasta tu amigo y habrás ganado la misión. Cada misión ganada abre la siguiente.",
     "Raccogli tutte le chiavi della missione. Presa l'ultima, i cancelli e i muri che chiudono la strada spariscono: raggiungi il tuo amico e la missione è vinta. Ogni missione vinta apre la successiva.",
     "Apanha todas as chaves da missão. Com a última, os portões e os muros que fecham o caminho desaparecem: vai ter com o teu amigo e a missão está ganha. Cada missão ganha abre a seguinte."},
    {"You start with three hearts of energy. Every bite, sting or burn takes one, and for a short while afterwards, while your character blinks, nothing can hurt you. With the last heart gone the mission is lost, and you may try it again or go back to the menus.",
     "Vous partez avec trois cœurs d'énergie. Chaque morsure, piqûre ou brûlure en retire un ; juste après, tant que votre personnage clignote, rien ne peut vous blesser. Quand le dernier cœur est perdu, la mission est perdue : vous pouvez la recommencer ou revenir aux menus.",
     "Du startest mit drei Herzen Energie. Jeder Biss, Stich oder jede Verbrennung kostet eines; kurz danach, solange deine Figur blinkt, kann dir nichts passieren. Ist das letzte Herz weg, ist die Mission verloren, und du kannst sie neu beginnen oder zu den Menüs zurückkehren.",
     "Empiezas con tres corazones de energía. Cada mordisco, picadura o quemadura te quita uno, y justo después, mientras tu personaje parpadea, nada puede hacerte daño. Si pierdes el último corazón, pierdes la misión: puedes volver a intentarlo o regresar a los menús.",
     "Parti con tre cuori di energia. Ogni morso, puntura o bruciatura ne toglie uno e subito dopo, finché il personaggio lampeggia, niente può ferirti. Perso l'ultimo cuore, la missione è persa: puoi riprovare o tornare ai menu.",
     "Começas com três corações de energia. Cada dentada, picada ou queimadura tira um e, logo a seguir, enquanto a tua personagem pisca, nada te pode magoar. Quando perdes o último coração, perdes a missão: podes tentar outra vez ou voltar aos menus."},
};

// How the arrows move the character: one picture and text for each kind of
// mission (the game's level types).
struct MoveKind {
    // Written unescaped as PICS/<picture>.PNG in the img tag of this block, so it must not contain
    // quotes or markup characters.
    const char* picture; // resource name among the manual's pictures
    // Used twice: as the block's h3, and after kPictureOf as the picture's alt text.
    Tr head;
    // One escaped paragraph beside the picture.
    Tr text;
};
// Both entries are printed in this order in the play section. The second one points the reader to
// the mission list, where kFixedCamera marks missions whose level_type is not 0.
const MoveKind kMoves[] = {
    {help::kMoveFollowing,
     {"Where the camera follows you", "Quand la caméra vous suit", "Wenn dir die Kamera folgt", "Cuando la cámara te sigue", "Quando la telecamera ti segue", "Quando a câmara te segue"},
     {"In most missions the camera stays behind you and turns with you. Up walks ahead; down walks back towards the camera. Left and right move you sideways while the view turns the same way, so if you hold one of them down you walk round in a wide circle. To change direction, hold up together with left or right: you walk ahead at a slant while the view swings round.",
      "Dans la plupart des missions, la caméra reste derrière vous et tourne avec vous. Haut fait avancer ; bas fait reculer vers la caméra. Gauche et droite vous font marcher de côté pendant que la vue tourne dans le même sens : si vous en maintenez une enfoncée, vous décrivez un grand cercle. Pour changer de direction, maintenez haut avec gauche ou droite : vous avancez en biais pendant que la vue pivote.",
      "In den meisten Missionen bleibt die Kamera hinter dir und dreht sich mit dir. Mit dem Pfeil nach oben gehst du vorwärts, mit dem Pfeil nach unten zurück auf die Kamera zu. Links und rechts lassen dich seitwärts gehen, während sich die Ansicht in dieselbe Richtung dreht: Hältst du eine der beiden Tasten gedrückt, läufst du einen großen Kreis. Willst du die Richtung ändern, halte den Pfeil nach oben zusammen mit links oder rechts: Du gehst schräg vorwärts, während die Ansicht mitschwenkt.",
      "En la mayoría de las misiones la cámara va detrás de ti y gira contigo. Arriba avanza; abajo retrocede hacia la cámara. Izquierda y derecha te hacen andar de lado mientras la vista gira hacia el mismo lado, así que si mantienes pulsada una de ellas acabas dando una vuelta en un círculo amplio. Para cambiar de dirección, mantén arriba junto con izquierda o derecha: avanzas en diagonal mientras la vista va girando.",
      "Nella maggior parte delle missioni la telecamera resta dietro di te e gira con te. Su cammina in avanti; giù torna indietro verso la telecamera. Sinistra e destra ti fanno camminare di lato mentre la visuale gira dalla stessa parte: se ne tieni premuta una, giri in un ampio cerchio. Per cambiare direzione tieni premuto su insieme a sinistra o destra: avanzi in diagonale mentre la visuale ruota.",
      "Na maioria das missões a câmara fica atrás de ti e roda contigo. Para cima andas em frente; para baixo recuas em direção à câmara. Esquerda e direita fazem-te andar de lado enquanto a vista roda para o mesmo lado, por isso, se mantiveres uma delas carregada, andas às voltas num círculo largo. Para mudar de direção, carrega em cima juntamente com esquerda ou direita: avanças na diagonal enquanto a vista vai rodando."}},
    {help::kMoveFixed,
     {"Where the camera stays put", "Quand la caméra reste fixe", "Wenn die Kamera stehen bleibt", "Cuando la cámara no se mueve", "Quando la telecamera resta ferma", "Quando a câmara fica parada"},
     {"In some missions the camera looks across the land from one side and never turns. Each arrow then walks you its own way across the screen: up away from the camera, down towards it, left and right to either side. Two arrows together take you diagonally. The list of missions below tells you which missions these are.",
      "Dans certaines missions, la caméra regarde le paysage d'un seul côté et ne tourne jamais. Chaque flèche vous fait alors marcher dans sa direction à l'écran : haut vous éloigne de la caméra, bas vous en rapproche, gauche et droite vous déplacent sur les côtés. Deux flèches ensemble vous font aller en diagonale. La liste des missions ci-dessous indique lesquelles.",
      "In manchen Missionen blickt die Kamera immer aus derselben Richtung auf das Land und dreht sich nie. Jeder Pfeil lässt dich dann in seine Richtung über den Bildschirm gehen: nach oben von der Kamera weg, nach unten auf sie zu, nach links und rechts zur Seite. Zwei Pfeile zusammen bringen dich schräg voran. In der Liste der Missionen weiter unten steht, welche das sind.",
      "En algunas misiones la cámara mira el terreno siempre desde el mismo lado y no gira nunca. Cada flecha te lleva entonces hacia su lado de la pantalla: arriba te aleja de la cámara, abajo te acerca a ella, izquierda y derecha te mueven hacia los lados. Con dos flechas a la vez vas en diagonal. La lista de misiones de más abajo indica cuáles son.",
      "In alcune missioni la telecamera guarda il paesaggio sempre dallo stesso lato e non gira mai. Ogni freccia ti fa allora camminare nella sua direzione sullo schermo: su ti allontana dalla telecamera, giù ti avvicina, sinistra e destra ti spostano di lato. Due frecce insieme ti portano in diagonale. L'elenco delle missioni più sotto dice quali sono.",
      "Nalgumas missões a câmara olha para o terreno sempre do mesmo lado e nunca roda. Cada seta leva-te então para o seu lado do ecrã: para cima afastas-te da câmara, para baixo aproximas-te dela, esquerda e direita levam-te para os lados. Duas setas ao mesmo tempo levam-te na diagonal. A lista de missões mais abaixo diz quais são."}},
};
// Appended in italics after the name and briefing of each mission whose level_type is not 0.
const Tr kFixedCamera = {"The camera stays put.", "La caméra reste fixe.", "Die Kamera bleibt stehen.", "La cámara no se mueve.", "La telecamera resta ferma.", "A câmara fica parada."};

// Indexed by group number, like kGroupIds and Thing::group. Its size is G_COUNT, so a new group
// needs an entry here, in kGroupIntro and in kGroupIds.
const Tr kGroupHead[help::G_COUNT] = {
    {"The two characters", "Les deux personnages", "Die beiden Figuren", "Los dos personajes", "I due personaggi", "As duas personagens"},
    {"Creatures", "Les créatures", "Die Tiere", "Las criaturas", "Le creature", "As criaturas"},
    {"Rolling stones", "Les pierres qui roulent", "Rollende Steine", "Rocas rodantes", "Massi rotolanti", "Pedras que rolam"},
    {"Keys and energy", "Clés et énergie", "Schlüssel und Energie", "Llaves y energía", "Chiavi ed energia", "Chaves e energia"},
    {"Barriers, ways and landmarks", "Barrières, passages et repères", "Schranken, Wege und Wegzeichen", "Barreras, pasos y referencias", "Barriere, passaggi e punti di riferimento", "Barreiras, passagens e referências"},
    {"What you will see", "Ce que vous verrez", "Was du sehen wirst", "Lo que verás", "Cosa vedrai", "O que vais ver"},
};
// An empty intro yields no paragraph, because para() drops empty text. Here that holds for the
// first and the last group.
const Tr kGroupIntro[help::G_COUNT] = {
    {"", "", "", "", "", ""},
    {"Every creature hurts when it touches you: each touch costs a heart. Most of them keep to their home ground and only chase you when you come close to it, so a wide detour is often the best weapon.",
     "Toutes les créatures blessent au contact : chaque contact coûte un cœur. La plupart restent sur leur territoire et ne vous poursuivent que si vous vous en approchez ; un large détour est souvent la meilleure arme.",
     "Jedes Tier verletzt dich bei Berührung: Jede Berührung kostet ein Herz. Die meisten bleiben in ihrem Revier und jagen dich nur, wenn du ihm nahe kommst; ein weiter Bogen ist oft die beste Waffe.",
     "Todas las criaturas hacen daño al tocarte: cada contacto cuesta un corazón. La mayoría no sale de su territorio y solo te persigue si te acercas a él, así que dar un buen rodeo suele ser la mejor arma.",
     "Tutte le creature fanno male al contatto: ogni contatto costa un cuore. Quasi tutte restano nel loro territorio e ti inseguono solo se ti avvicini, quindi un ampio giro è spesso l'arma migliore.",
     "Todas as criaturas magoam ao tocar-te: cada toque custa um coração. A maioria fica no seu território e só te persegue se te aproximares dele, por isso um bom desvio é muitas vezes a melhor arma."},
    {"A hit by a boulder or a log costs a heart, like a bite.",
     "Un rocher ou un tronc qui vous touche coûte un cœur, comme une morsure.",
     "Ein Treffer von Felsen oder Baumstamm kostet ein Herz, genau wie ein Biss.",
     "Un golpe de roca o de tronco cuesta un corazón, igual que un mordisco.",
     "Un colpo di masso o di tronco costa un cuore, come un morso.",
     "Um golpe de rocha ou de tronco custa um coração, tal como uma dentada."},
    {"Walk into a key, a heart or a flask to take it.",
     "Passez sur une clé, un cœur ou une fiole pour la prendre.",
     "Lauf in einen Schlüssel, ein Herz oder eine Flasche hinein, um es zu nehmen.",
     "Pasa por encima de una llave, un corazón o un frasco para cogerlo.",
     "Passa sopra una chiave, un cuore o una fiaschetta per prenderli.",
     "Passa por cima de uma chave, um coração ou um frasco para o apanhar."},
    {"The space bar jumps: onto rocks and crates, over fences and rolling stones.",
     "La barre d'espace fait sauter : sur les rochers et les caisses, par-dessus les clôtures et les pierres qui roulent.",
     "Mit der Leertaste springst du: auf Felsen und Kisten, über Zäune und rollende Steine.",
     "La barra espaciadora salta: sobre rocas y cajas, por encima de vallas y rocas rodantes.",
     "La barra spaziatrice fa saltare: sulle rocce e sulle casse, sopra recinti e massi rotolanti.",
     "A barra de espaços salta: para cima de rochedos e caixotes, por cima de vedações e pedras que rolam."},
    {"", "", "", "", "", ""},
};

// Heading of the ground section, which comes after all object groups in the page.
const Tr kGroundHead = {"The ground", "Le terrain", "Der Boden", "El terreno", "Il terreno", "O terreno"};
// These paragraphs carry <b> tags and are emitted without escape(). They must be well-formed HTML,
// with any literal ampersand or angle bracket written as an entity.
const Tr kGround[] = {
    {"<b>Lava</b> glows red in the fire fields. Standing in it burns: a heart at once and another every moment you stay. Cross on the sinking stones, quickly.",
     "La <b>lave</b> rougeoie dans les champs de feu. Y marcher brûle : un cœur tout de suite, puis un autre tant que vous y restez. Traversez vite sur les pierres qui s'enfoncent.",
     "<b>Lava</b> glüht rot in den Feuerfeldern. Wer darin steht, verbrennt sich: sofort ein Herz und weitere, solange man bleibt. Geh schnell über die sinkenden Steine.",
     "La <b>lava</b> brilla roja en los campos de fuego. Pisarla quema: un corazón enseguida y otro más mientras sigas en ella. Crúzala rápido por las piedras que se hunden.",
     "La <b>lava</b> arde rossa nei campi di fuoco. Starci sopra brucia: un cuore subito e un altro finché ci resti. Attraversala in fretta sulle pietre che affondano.",
     "A <b>lava</b> brilha vermelha nos campos de fogo. Pisá-la queima: um coração logo e outro enquanto lá ficares. Atravessa depressa pelas pedras que se afundam."},
    {"<b>Water</b> is shallow and harmless: you can wade through it, or ride the raft.",
     "L'<b>eau</b> est peu profonde et sans danger : vous pouvez la traverser à pied ou prendre le radeau.",
     "<b>Wasser</b> ist flach und harmlos: Du kannst hindurchwaten oder mit dem Floß fahren.",
     "El <b>agua</b> es poco profunda e inofensiva: puedes cruzarla andando o subir a la balsa.",
     "L'<b>acqua</b> è bassa e innocua: puoi attraversarla a piedi o salire sulla zattera.",
     "A <b>água</b> é pouco funda e inofensiva: podes atravessá-la a pé ou ir de jangada."},
    {"<b>Steep slopes</b> and cliffs cannot be climbed: you slide back. Mountains close every land at its edges.",
     "Les <b>pentes raides</b> et les falaises ne se grimpent pas : vous glissez en arrière. Des montagnes ferment chaque contrée sur ses bords.",
     "<b>Steile Hänge</b> und Klippen kannst du nicht hinaufsteigen: Du rutschst zurück. Berge umschließen jedes Land an seinen Rändern.",
     "Las <b>pendientes empinadas</b> y los acantilados no se pueden subir: resbalas hacia atrás. Las montañas cierran cada tierra por sus bordes.",
     "I <b>pendii ripidi</b> e le scogliere non si scalano: scivoli indietro. Le montagne chiudono ogni terra ai suoi confini.",
     "As <b>encostas íngremes</b> e as falésias não se sobem: escorregas para trás. Montanhas fecham cada terra nas suas margens."},
};

// Heading of the mission list built from the levels file of the chosen language.
const Tr kMissionsHead = {"The missions", "Les missions", "Die Missionen", "Las misiones", "Le missioni", "As missões"};
// Escaped and printed as one paragraph directly before the ordered list of missions, hence the
// closing colon.
const Tr kMissionsIntro = {
    "In the order they open, with what the briefing tells you:",
    "Dans l'ordre où elles s'ouvrent, avec ce qu'annonce le briefing :",
    "In der Reihenfolge, in der sie freigeschaltet werden, mit dem, was die Einsatzbesprechung verrät:",
    "En el orden en que se abren, con lo que dicen las instrucciones:",
    "Nell'ordine in cui si aprono, con quello che dice il briefing:",
    "Pela ordem em que abrem, com o que as instruções dizem:"};

// Heading of the keys section, written above a two-column table.
const Tr kKeysHead = {"Keys", "Touches", "Tasten", "Teclas", "Tasti", "Teclas"};
// Header of the table's first column; kWhatCol heads the second.
const Tr kKeyCol = {"Key", "Touche", "Taste", "Tecla", "Tasto", "Tecla"};
const Tr kWhatCol = {"What it does", "Effet", "Wirkung", "Qué hace", "Cosa fa", "O que faz"};
// One table row: key goes into the first cell in bold, what into the second. Both are escaped.
struct KeyRow {
    Tr key;
    Tr what;
};
// Rows print in array order. Keys whose names are the same in every language still need all six
// copies, since t() indexes by language.
const KeyRow kKeys[] = {
    {{"Up arrow", "Flèche haut", "Pfeil nach oben", "Flecha arriba", "Freccia su", "Seta para cima"},
     {"walk forward", "avancer", "vorwärts gehen", "avanzar", "camminare in avanti", "andar em frente"}},
    {{"Down arrow", "Flèche bas", "Pfeil nach unten", "Flecha abajo", "Freccia giù", "Seta para baixo"},
     {"walk back, towards the camera", "reculer, vers la caméra", "zurückgehen, auf die Kamera zu", "retroceder, hacia la cámara", "tornare indietro, verso la telecamera", "recuar, em direção à câmara"}},
    {{"Left and right arrows", "Flèches gauche et droite", "Pfeile links und rechts", "Flechas izquierda y derecha", "Frecce sinistra e destra", "Setas esquerda e direita"},
     {"walk sideways; where the camera follows, the view turns the same way (see How to play)", "marcher de côté ; quand la caméra vous suit, la vue tourne dans le même sens (voir Comment jouer)", "seitwärts gehen; wo dir die Kamera folgt, dreht sich die Ansicht mit (siehe So wird gespielt)", "andar de lado; cuando la cámara te sigue, la vista gira hacia el mismo lado (ver Cómo se juega)", "camminare di lato; quando la telecamera ti segue, la visuale gira dalla stessa parte (vedi Come si gioca)", "andar de lado; quando a câmara te segue, a vista roda para o mesmo lado (ver Como jogar)"}},
    {{"Space bar", "Barre d'espace", "Leertaste", "Barra espaciadora", "Barra spaziatrice", "Barra de espaços"},
     {"jump; start the mission from the briefing", "sauter ; lancer la mission depuis le briefing", "springen; die Mission nach der Einsatzbesprechung starten", "saltar; empezar la misión desde las instrucciones", "saltare; avviare la missione dal briefing", "saltar; começar a missão a partir das instruções"}},
    {{"P", "P", "P", "P", "P", "P"},
     {"pause and go on", "pause et reprise", "Pause und weiter", "pausa y continuar", "pausa e ripresa", "pausa e continuar"}},
    {{"S / F", "S / F", "S / F", "S / F", "S / F", "S / F"},
     {"sky on or off / fog on or off", "ciel oui ou non / brouillard oui ou non", "Himmel an oder aus / Nebel an oder aus", "cielo sí o no / niebla sí o no", "cielo sì o no / nebbia sì o no", "céu sim ou não / nevoeiro sim ou não"}},
    {{"Escape", "Échap", "Esc", "Esc", "Esc", "Esc"},
     {"the menu over the game (to leave the mission, among others); in a menu: back", "le menu par-dessus le jeu (entre autres pour quitter la mission) ; dans un menu : retour", "das Menü über dem Spiel (unter anderem, um die Mission zu verlassen); in einem Menü: zurück", "el menú sobre el juego (entre otras cosas, para abandonar la misión); en un menú: volver", "il menu sopra il gioco (anche per abbandonare la missione); in un menu: indietro", "o menu sobre o jogo (entre outras coisas, para abandonar a missão); num menu: voltar"}},
    {{"F1", "F1", "F1", "F1", "F1", "F1"},
     {"this guide, in your browser", "ce guide, dans votre navigateur", "dieses Handbuch, im Browser", "esta guía, en tu navegador", "questa guida, nel browser", "este guia, no navegador"}},
    {{"F2 / F3", "F2 / F3", "F2 / F3", "F2 / F3", "F2 / F3", "F2 / F3"},
     {"music on or off / sound effects on or off", "musique oui ou non / effets sonores oui ou non", "Musik an oder aus / Soundeffekte an oder aus", "música sí o no / efectos de sonido sí o no", "musica sì o no / effetti sonori sì o no", "música sim ou não / efeitos sonoros sim ou não"}},
    {{"F4, Alt+Enter", "F4, Alt+Entrée", "F4, Alt+Eingabe", "F4, Alt+Intro", "F4, Alt+Invio", "F4, Alt+Enter"},
     {"full screen or window", "plein écran ou fenêtre", "Vollbild oder Fenster", "pantalla completa o ventana", "schermo intero o finestra", "ecrã completo ou janela"}},
    {{"1, 2 / 3, 4", "1, 2 / 3, 4", "1, 2 / 3, 4", "1, 2 / 3, 4", "1, 2 / 3, 4", "1, 2 / 3, 4"},
     {"in full screen: a narrower or wider view / a lower or taller view", "en plein écran : vue plus étroite ou plus large / moins haute ou plus haute", "im Vollbild: Ansicht schmaler oder breiter / niedriger oder höher", "en pantalla completa: vista más estrecha o más ancha / más baja o más alta", "a schermo intero: vista più stretta o più larga / più bassa o più alta", "em ecrã completo: vista mais estreita ou mais larga / mais baixa ou mais alta"}},
    {{"F9", "F9", "F9", "F9", "F9", "F9"},
     {"a snapshot of the screen", "une capture de l'écran", "ein Bildschirmfoto", "una captura de pantalla", "un'istantanea dello schermo", "uma captura do ecrã"}},
    {{"Alt, F10", "Alt, F10", "Alt, F10", "Alt, F10", "Alt, F10", "Alt, F10"},
     {"the menu bar (the game waits meanwhile)", "la barre de menus (le jeu attend pendant ce temps)", "die Menüleiste (das Spiel wartet so lange)", "la barra de menús (mientras tanto el juego espera)", "la barra dei menu (intanto il gioco aspetta)", "a barra de menus (entretanto o jogo espera)"}},
    {{"Alt+F4", "Alt+F4", "Alt+F4", "Alt+F4", "Alt+F4", "Alt+F4"},
     {"quit", "quitter", "beenden", "salir", "uscire", "sair"}},
};

// Heading of the menus section, whose paragraphs follow from kMenus.
const Tr kMenusHead = {"Menus", "Menus", "Menüs", "Menús", "Menu", "Menus"};
// Each entry is escaped and printed as one paragraph, in array order, so the text must stay free
// of markup.
const Tr kMenus[] = {
    {"Between missions the menus stand over demos of the game; any key brings them up. The arrow keys move, the space bar, Enter or Control choose, left and right change a setting, and Escape goes back.",
     "Entre les missions, les menus s'affichent par-dessus des démos du jeu ; n'importe quelle touche les fait apparaître. Les flèches déplacent, la barre d'espace, Entrée ou Contrôle valident, gauche et droite changent un réglage et Échap revient en arrière.",
     "Zwischen den Missionen stehen die Menüs über Vorführungen des Spiels; jede Taste holt sie hervor. Die Pfeiltasten bewegen, Leertaste, Eingabe oder Strg wählen, links und rechts ändern eine Einstellung, und Esc geht zurück.",
     "Entre misión y misión, los menús aparecen sobre demostraciones del juego; cualquier tecla los muestra. Las flechas se mueven, la barra espaciadora, Intro o Control eligen, izquierda y derecha cambian un ajuste y Esc vuelve atrás.",
     "Tra una missione e l'altra i menu compaiono sopra dimostrazioni del gioco; basta un tasto qualsiasi. Le frecce si spostano, barra spaziatrice, Invio o Ctrl scelgono, sinistra e destra cambiano un'impostazione ed Esc torna indietro.",
     "Entre missões, os menus aparecem sobre demonstrações do jogo; qualquer tecla os mostra. As setas deslocam, a barra de espaços, Enter ou Ctrl escolhem, esquerda e direita mudam uma definição e Esc volta atrás."},
    {"The main menu leads to a new game (or, during a mission, to leaving it), the game setup (sky and fog), the options (music and effects volume, window or full screen, low or high resolution), the high scores, a help page and quitting.",
     "Le menu principal mène à une nouvelle partie (ou, pendant une mission, à son abandon), aux réglages du jeu (ciel et brouillard), aux options (volume de la musique et des effets, fenêtre ou plein écran, basse ou haute résolution), aux meilleurs scores, à une page d'aide et à la sortie.",
     "Das Hauptmenü führt zu einem neuen Spiel (oder während einer Mission zum Verlassen), zu den Spieleinstellungen (Himmel und Nebel), zu den Optionen (Lautstärke von Musik und Effekten, Fenster oder Vollbild, niedrige oder hohe Auflösung), zur Bestenliste, zu einer Hilfeseite und zum Beenden.",
     "El menú principal lleva a una nueva partida (o, durante una misión, a abandonarla), a los ajustes del juego (cielo y niebla), a las opciones (volumen de la música y de los efectos, ventana o pantalla completa, baja o alta resolución), a los récords, a una página de ayuda y a salir.",
     "Il menu principale porta a una nuova partita (o, durante una missione, ad abbandonarla), alle impostazioni di gioco (cielo e nebbia), alle opzioni (volume di musica ed effetti, finestra o schermo intero, bassa o alta risoluzione), ai punteggi migliori, a una pagina di aiuto e all'uscita.",
     "O menu principal leva a um novo jogo (ou, durante uma missão, a abandoná-la), às definições do jogo (céu e nevoeiro), às opções (volume da música e dos efeitos, janela ou ecrã completo, baixa ou alta resolução), aos recordes, a uma página de ajuda e à saída."},
    {"The menu bar (Alt or F10) holds the rest: Game (language, back to the game, exit), Display (full screen at low or high resolution, 16-bit colour, standard size, vertical sync, change resolution) and Sound (music, effects, music quality).",
     "La barre de menus (Alt ou F10) contient le reste : Jeu (langue, retour au jeu, quitter), Affichage (plein écran en basse ou haute résolution, couleurs 16 bits, taille standard, synchronisation verticale, changer de résolution), Son (musique, effets, qualité de la musique) et Aide (ce guide et la boîte À propos).",
     "Die Menüleiste (Alt oder F10) enthält den Rest: Spiel (Sprache, zurück zum Spiel, beenden), Anzeige (Vollbild in niedriger oder hoher Auflösung, 16-Bit-Farben, Standardgröße, vertikale Synchronisation, Auflösung ändern), Ton (Musik, Effekte, Musikqualität) und Hilfe (dieses Handbuch und Info).",
     "La barra de menús (Alt o F10) contiene el resto: Juego (idioma, volver al juego, salir), Pantalla (pantalla completa en baja o alta resolución, color de 16 bits, tamaño estándar, sincronización vertical, cambiar resolución), Sonido (música, efectos, calidad de la música) y Ayuda (esta guía y Acerca de).",
     "La barra dei menu (Alt o F10) contiene il resto: Gioco (lingua, torna al gioco, esci), Schermo (schermo intero a bassa o alta risoluzione, colori a 16 bit, dimensione standard, sincronizzazione verticale, cambia risoluzione), Suono (musica, effetti, qualità della musica) e Aiuto (questa guida e Informazioni).",
     "A barra de menus (Alt ou F10) tem o resto: Jogo (idioma, voltar ao jogo, sair), Ecrã (ecrã completo em baixa ou alta resolução, cores de 16 bits, tamanho padrão, sincronização vertical, mudar a resolução), Som (música, efeitos, qualidade da música) e Ajuda (este guia e Acerca de)."},
    {"When you win a mission faster than before, the game asks for your name and keeps the time as the mission's record. High scores in the main menu lists the records.",
     "Quand vous gagnez une mission plus vite qu'auparavant, le jeu vous demande votre nom et garde le temps comme record de la mission. Meilleurs scores, dans le menu principal, affiche les records.",
     "Schaffst du eine Mission schneller als zuvor, fragt das Spiel nach deinem Namen und speichert die Zeit als Rekord der Mission. Die Bestenliste im Hauptmenü zeigt die Rekorde.",
     "Cuando ganas una misión más rápido que antes, el juego te pide tu nombre y guarda el tiempo como récord de la misión. Récords, en el menú principal, muestra los récords.",
     "Quando vinci una missione più in fretta di prima, il gioco ti chiede il nome e salva il tempo come record della missione. Punteggi migliori, nel menu principale, mostra i record.",
     "Quando ganhas uma missão mais depressa do que antes, o jogo pede o teu nome e guarda o tempo como recorde da missão. Recordes, no menu principal, mostra os recordes."},
};

// Heading of the section on settings and data folders.
const Tr kFilesHead = {"Settings and files", "Réglages et fichiers", "Einstellungen und Dateien", "Ajustes y archivos", "Impostazioni e file", "Definições e ficheiros"};
// Like kGround, these paragraphs hold <code> markup and go out unescaped, so they must be valid
// HTML.
const Tr kFiles[] = {
    {"Your settings (language, sky and fog, the chosen character and mission, the missions you have reached, the display and the sound) are kept in <code>~/.config/kwendo/KWENDO.INI</code> (under <code>$XDG_CONFIG_HOME</code> when it is set).",
     "Vos réglages (langue, ciel et brouillard, personnage et mission choisis, missions atteintes, affichage et son) sont conservés dans <code>~/.config/kwendo/KWENDO.INI</code> (sous <code>$XDG_CONFIG_HOME</code> si cette variable est définie).",
     "Deine Einstellungen (Sprache, Himmel und Nebel, gewählte Figur und Mission, erreichte Missionen, Anzeige und Ton) stehen in <code>~/.config/kwendo/KWENDO.INI</code> (unter <code>$XDG_CONFIG_HOME</code>, wenn die Variable gesetzt ist).",
     "Tus ajustes (idioma, cielo y niebla, personaje y misión elegidos, misiones alcanzadas, pantalla y sonido) se guardan en <code>~/.config/kwendo/KWENDO.INI</code> (bajo <code>$XDG_CONFIG_HOME</code> si está definida).",
     "Le tue impostazioni (lingua, cielo e nebbia, personaggio e missione scelti, missioni raggiunte, schermo e suono) sono salvate in <code>~/.config/kwendo/KWENDO.INI</code> (sotto <code>$XDG_CONFIG_HOME</code> se è impostata).",
     "As tuas definições (idioma, céu e nevoeiro, personagem e missão escolhidas, missões alcançadas, ecrã e som) ficam em <code>~/.config/kwendo/KWENDO.INI</code> (em <code>$XDG_CONFIG_HOME</code>, se estiver definida)."},
    {"Everything else the game writes goes to <code>~/.local/share/kwendo</code> (under <code>$XDG_DATA_HOME</code> when it is set): the mission records <code>RECORDS.INI</code>, the snapshots (<code>Snap0000</code>, <code>Snap0001</code> …), recorded demos and the logs <code>error.txt</code> and <code>Warning.txt</code>. Both folders are made at the first start.",
     "Tout ce que le jeu écrit d'autre va dans <code>~/.local/share/kwendo</code> (sous <code>$XDG_DATA_HOME</code> si elle est définie) : les records des missions <code>RECORDS.INI</code>, les captures (<code>Snap0000</code>, <code>Snap0001</code>…), les démos enregistrées et les journaux <code>error.txt</code> et <code>Warning.txt</code>. Les deux dossiers sont créés au premier lancement.",
     "Alles andere, was das Spiel schreibt, landet in <code>~/.local/share/kwendo</code> (unter <code>$XDG_DATA_HOME</code>, wenn gesetzt): die Missionsrekorde <code>RECORDS.INI</code>, die Bildschirmfotos (<code>Snap0000</code>, <code>Snap0001</code> …), aufgenommene Demos und die Protokolle <code>error.txt</code> und <code>Warning.txt</code>. Beide Ordner werden beim ersten Start angelegt.",
     "Todo lo demás que escribe el juego va a <code>~/.local/share/kwendo</code> (bajo <code>$XDG_DATA_HOME</code> si está definida): los récords de las misiones <code>RECORDS.INI</code>, las capturas (<code>Snap0000</code>, <code>Snap0001</code>…), las demos grabadas y los registros <code>error.txt</code> y <code>Warning.txt</code>. Las dos carpetas se crean la primera vez que se inicia.",
     "Tutto il resto che il gioco scrive va in <code>~/.local/share/kwendo</code> (sotto <code>$XDG_DATA_HOME</code> se è impostata): i record delle missioni <code>RECORDS.INI</code>, le istantanee (<code>Snap0000</code>, <code>Snap0001</code>…), le demo registrate e i registri <code>error.txt</code> e <code>Warning.txt</code>. Le due cartelle vengono create al primo avvio.",
     "Tudo o resto que o jogo escreve vai para <code>~/.local/share/kwendo</code> (em <code>$XDG_DATA_HOME</code>, se estiver definida): os recordes das missões <code>RECORDS.INI</code>, as capturas (<code>Snap0000</code>, <code>Snap0001</code>…), as demos gravadas e os registos <code>error.txt</code> e <code>Warning.txt</code>. As duas pastas são criadas no primeiro arranque."},
    {"Started inside a data folder (one that holds <code>RESOURCE.DAT</code> or <code>DATA/TEXTS.TXT</code>), the game reads and writes everything in that folder instead. The installed game reads its data from <code>share/kwendo</code> under the installation's prefix, where this guide lies too.",
     "Lancé depuis un dossier de données (qui contient <code>RESOURCE.DAT</code> ou <code>DATA/TEXTS.TXT</code>), le jeu lit et écrit tout dans ce dossier. Une fois installé, le jeu lit ses données dans <code>share/kwendo</code> sous le préfixe d'installation, où se trouve aussi ce guide.",
     "Startest du das Spiel in einem Datenordner (einem mit <code>RESOURCE.DAT</code> oder <code>DATA/TEXTS.TXT</code>), liest und schreibt es stattdessen alles in diesem Ordner. Das installierte Spiel liest seine Daten aus <code>share/kwendo</code> unter dem Installationspräfix, wo auch dieses Handbuch liegt.",
     "Si lo inicias dentro de una carpeta de datos (una que contenga <code>RESOURCE.DAT</code> o <code>DATA/TEXTS.TXT</code>), el juego lee y escribe todo en esa carpeta. El juego instalado lee sus datos de <code>share/kwendo</code> bajo el prefijo de instalación, donde también está esta guía.",
     "Avviato dentro una cartella di dati (una che contiene <code>RESOURCE.DAT</code> o <code>DATA/TEXTS.TXT</code>), il gioco legge e scrive tutto in quella cartella. Il gioco installato legge i suoi dati da <code>share/kwendo</code> sotto il prefisso di installazione, dove si trova anche questa guida.",
     "Iniciado dentro de uma pasta de dados (uma que contenha <code>RESOURCE.DAT</code> ou <code>DATA/TEXTS.TXT</code>), o jogo lê e escreve tudo nessa pasta. O jogo instalado lê os dados de <code>share/kwendo</code> no prefixo da instalação, onde está também este guia."},
};

// Heading of the last section, a definition list built from kCommands.
const Tr kCommandHead = {"Command line", "Ligne de commande", "Befehlszeile", "Línea de órdenes", "Riga di comando", "Linha de comandos"};
struct CommandRow {
    // Escaped and placed in <code> inside the dt. The C string "DATA\\DEMO1.DAT" in a row below
    // yields a single backslash in the page.
    const char* command;
    // Goes into the dd without escaping, because it may contain <code> tags.
    Tr what;
};
// One dt/dd pair per row, in array order.
const CommandRow kCommands[] = {
    {"kwendo",
     {"starts the game; it needs no options.",
      "lance le jeu ; aucune option n'est nécessaire.",
      "startet das Spiel; Optionen braucht es nicht.",
      "inicia el juego; no necesita opciones.",
      "avvia il gioco; non servono opzioni.",
      "inicia o jogo; não precisa de opções."}},
    {"kwendo --timedemo DEMO [--size WxH]",
     {"plays the demo file DEMO (for example <code>DATA\\DEMO1.DAT</code>) as fast as your computer can draw it, in a window of W × H pixels (640 × 480 unless given), without sound, and prints the frames, the seconds and the frames per second.",
      "joue le fichier de démo DEMO (par exemple <code>DATA\\DEMO1.DAT</code>) aussi vite que votre ordinateur peut l'afficher, dans une fenêtre de W × H pixels (640 × 480 par défaut), sans son, puis affiche le nombre d'images, les secondes et les images par seconde.",
      "spielt die Demodatei DEMO (zum Beispiel <code>DATA\\DEMO1.DAT</code>) so schnell ab, wie dein Rechner sie zeichnen kann, in einem Fenster von W × H Pixeln (ohne Angabe 640 × 480), ohne Ton, und gibt Bilder, Sekunden und Bilder pro Sekunde aus.",
      "reproduce el archivo de demo DEMO (por ejemplo <code>DATA\\DEMO1.DAT</code>) tan rápido como tu ordenador pueda dibujarlo, en una ventana de W × H píxeles (640 × 480 si no se indica), sin sonido, y muestra los fotogramas, los segundos y los fotogramas por segundo.",
      "riproduce il file demo DEMO (per esempio <code>DATA\\DEMO1.DAT</code>) alla massima velocità con cui il computer riesce a disegnarlo, in una finestra di W × H pixel (640 × 480 se non indicato), senza audio, e stampa i fotogrammi, i secondi e i fotogrammi al secondo.",
      "reproduz o ficheiro de demo DEMO (por exemplo <code>DATA\\DEMO1.DAT</code>) tão depressa quanto o computador o consegue desenhar, numa janela de W × H píxeis (640 × 480 se nada for indicado), sem som, e mostra as imagens, os segundos e as imagens por segundo."}},
    {"kwendo_allmodes",
     {"the same game, offering every display mode of your screen in the full-screen choices.",
      "le même jeu, qui propose tous les modes d'affichage de votre écran pour le plein écran.",
      "dasselbe Spiel, das für das Vollbild jeden Anzeigemodus deines Bildschirms anbietet.",
      "el mismo juego, que ofrece todos los modos de pantalla de tu monitor para la pantalla completa.",
      "lo stesso gioco, che offre tutte le modalità video dello schermo per lo schermo intero.",
      "o mesmo jogo, que oferece todos os modos de ecrã do teu monitor para o ecrã completo."}},
    {"KWENDO_TRACE=FILE kwendo",
     {"also writes a line into FILE at every change of the game's state and once a second, for reporting problems.",
      "écrit en plus une ligne dans FILE à chaque changement d'état du jeu et une fois par seconde, pour signaler un problème.",
      "schreibt zusätzlich bei jeder Zustandsänderung des Spiels und einmal pro Sekunde eine Zeile in FILE, um Fehler zu melden.",
      "escribe además una línea en FILE en cada cambio de estado del juego y una vez por segundo, para informar de problemas.",
      "scrive in più una riga in FILE a ogni cambiamento di stato del gioco e una volta al secondo, per segnalare problemi.",
      "escreve ainda uma linha em FILE a cada mudança de estado do jogo e uma vez por segundo, para comunicar problemas."}},
};

// The French entry puts a space before the colon, as French typography does. It is inserted
// unescaped between a mission's name and its briefing, and only when the briefing is not empty.
const Tr kColon = {": ", " : ", ": ", ": ", ": ", ": "};
// Prefix for the alt text of every picture whose name comes from the manual's own tables. Leftover
// object types use their definition comment alone.
const Tr kPictureOf = {"Picture: ", "Image : ", "Bild: ", "Imagen: ", "Immagine: ", "Imagem: "};
// clang-format on

int language_index(const char* abbreviation) {
    // This order fixes the column order of every Tr table and of kHtmlLang.
    static const char* const kAbbr[help::kLanguages] = {"ENG", "FRA", "DEU", "ESP", "ITA", "POR"};
    // The null test sits inside the condition, so strcmp never sees a null pointer. A null or
    // unknown abbreviation falls through to 0, the English column: for example, "XYZ" gives 0.
    for (int i = 0; i < help::kLanguages; ++i)
        if (abbreviation && std::strcmp(abbreviation, kAbbr[i]) == 0) return i;
    return 0;
}

// Value of the html element's lang attribute, in the same order as kAbbr.
const char* const kHtmlLang[help::kLanguages] = {"en", "fr", "de", "es", "it", "pt"};

std::string escape(const std::string& s) {
    std::string out;
    // The output is built character by character, so an ampersand already turned into &amp; is
    // never escaped again. These four replacements cover text content and double-quoted
    // attributes. Single quotes pass through, so every attribute this file writes uses double
    // quotes.
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// Windows-1252 (the levels file) to UTF-8.
std::string cp1252_to_utf8(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // The five bytes the code page leaves undefined stand for themselves.
        const int mapped = cp1252_to_unicode(c);
        const unsigned cp = mapped ? static_cast<unsigned>(mapped) : c;
        // Code points below 0x80 stay as one byte, so ASCII text passes unchanged.
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// One line of the mission list: the number shown, the camera kind, and the name and goals already
// converted to UTF-8.
struct MissionEntry {
    int level = 0;
    int level_type = 0; // 0: the camera follows; else it stays put
    std::string name;
    // One string per goal of the levels file; help_manual joins them with spaces into one
    // briefing.
    std::vector<std::string> briefing;
};

// The missions of one language, in level order; the help level (29), which
// the Missions menu never offers, is left out.
std::vector<MissionEntry> missions_of(const std::vector<Mission>& missions,
                                      const char* abbreviation) {
    std::vector<MissionEntry> out;
    for (const Mission& m : missions) {
        // The abbreviation is looked up as given, unlike language_index, which falls back to
        // English. An abbreviation missing from a mission's texts drops that mission, so an
        // unknown one gives English headings over an empty mission list.
        const auto t = m.texts.find(abbreviation);
        // Keeps only levels 1..28 and keeps the order of the input vector; nothing here sorts.
        if (t == m.texts.end() || m.plan.level <= 0 || m.plan.level >= 29) continue;
        // Converted because the levels file holds Windows-1252 while the page declares utf-8.
        MissionEntry e{m.plan.level, m.plan.level_type, cp1252_to_utf8(t->second.name), {}};
        for (const std::string& goal : t->second.goals)
            e.briefing.push_back(cp1252_to_utf8(goal));
        out.push_back(std::move(e));
    }
    return out;
}

// The picture's address relative to the manual.
std::string help_picture_path(const ObjectType& type) {
    // Relative address with forward slashes for the page. It names the same file that
    // help_picture_file gives with backslashes under HELP\PICS\.
    return "PICS/" + type.resource + ".PNG";
}

const help::Thing* thing_for(int type) {
    // Linear search. When two things list the same type, the first one in help::things() wins.
    // nullptr means the type has no manual entry.
    for (const help::Thing& t : help::things())
        for (int n : t.types)
            if (n == type) return &t;
    return nullptr;
}

} // namespace

std::string help_picture_file(const std::string& resource) {
    // Data path of a help picture, with the backslashes the data files use.
    return "HELP\\PICS\\" + resource + ".PNG";
}

std::vector<int> help_types_without_text(const std::map<int, ObjectType>& types) {
    std::vector<int> out;
    // Walks the map in ascending type number, so the result is sorted. Each type no Thing lists is
    // returned once.
    for (const auto& [n, t] : types)
        if (!thing_for(n)) out.push_back(n);
    return out;
}

std::string help_manual(const char* abbreviation, const std::vector<Mission>& missions) {
    // Builds the object types anew on each call and passes them to the full overload.
    return help_manual(abbreviation, missions, make_object_types());
}

std::string help_manual(const char* abbreviation, const std::vector<Mission>& missions,
                        const std::map<int, ObjectType>& types) {
    // language_index always returns 0..kLanguages−1, so l stays inside every Tr and inside
    // kHtmlLang.
    const int l = language_index(abbreviation);
    auto t = [l](const Tr& tr) { return std::string(tr[static_cast<size_t>(l)]); };
    std::string h;
    // Adds nothing for empty text and escapes nothing. Callers escape plain-text tables and pass
    // the markup tables unchanged.
    auto para = [&h](const std::string& text) {
        if (!text.empty()) h += "<p>" + text + "</p>\n";
    };
    // Escapes the heading text but writes the id as given. The ids used are fixed strings that
    // must match the contents links.
    auto head = [&h](const char* id, const std::string& text) {
        h += std::string("<h2 id=\"") + id + "\">" + escape(text) + "</h2>\n";
    };

    // The page head sets lang from kHtmlLang and the utf-8 charset that matches cp1252_to_utf8.
    // The inline style lays each .thing out as a row with its picture on the left; .moves makes
    // the movement pictures larger.
    h += "<!DOCTYPE html>\n<html lang=\"" + std::string(kHtmlLang[l]) +
         "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + escape(t(kTitle)) +
         "</title>\n<style>\n"
         "body{font-family:sans-serif;max-width:48em;margin:2em auto;padding:0 1em;"
         "line-height:1.5;color:#222;background:#fdfbf5}\n"
         "h1{color:#2d5a27}h2{color:#2d5a27;border-bottom:1px solid #cdc7b0;margin-top:2em}\n"
         ".thing{display:flex;align-items:center;gap:1em;margin:0.6em 0}\n"
         ".thing img{width:96px;height:96px;flex:none;background:#efe9d6;border-radius:6px}\n"
         ".thing h3{margin:0;font-size:1.05em}.thing p{margin:0.2em 0}\n"
         ".moves img{width:192px;height:144px;flex:none;border-radius:6px}\n"
         "table{border-collapse:collapse}th,td{text-align:left;vertical-align:top;"
         "padding:0.25em 1.2em 0.25em 0}\n"
         "code{background:#efe9d6;padding:0 0.2em}\n"
         "</style>\n</head>\n<body>\n";
    // The visible title repeats the escaped kTitle used in the title tag.
    h += "<h1>" + escape(t(kTitle)) + "</h1>\n";

    // Contents.
    struct Part {
        // Anchor id; it must equal the id the section's head() call writes.
        const char* id;
        // Points into the static tables, so nothing is copied.
        const Tr* title;
    };
    // The contents list is built in the same order the sections are written below: story, play,
    // the object groups, then ground through command.
    std::vector<Part> parts = {{"story", &kStoryHead}, {"play", &kPlayHead}};
    // Anchors of the group sections, indexed like kGroupHead; one entry per group.
    static const char* const kGroupIds[help::G_COUNT] = {"characters", "creatures", "rolling",
                                                         "pickups",    "ways",      "effects"};
    for (int g = 0; g < help::G_COUNT; ++g)
        parts.push_back({kGroupIds[g], &kGroupHead[g]});
    for (const Part& p : std::vector<Part>{{"ground", &kGroundHead},
                                           {"missions", &kMissionsHead},
                                           {"keys", &kKeysHead},
                                           {"menus", &kMenusHead},
                                           {"files", &kFilesHead},
                                           {"command", &kCommandHead}})
        parts.push_back(p);
    // Each part becomes a list item that links to its section's id.
    h += "<nav>\n<h2>" + escape(t(kContents)) + "</h2>\n<ol>\n";
    for (const Part& p : parts)
        h += std::string("<li><a href=\"#") + p.id + "\">" + escape(t(*p.title)) + "</a></li>\n";
    h += "</ol>\n</nav>\n";

    head("story", t(kStoryHead));
    para(escape(t(kStory)));
    head("play", t(kPlayHead));
    for (const Tr& p : kPlay)
        para(escape(t(p)));
    for (const MoveKind& m : kMoves) {
        // One block per camera kind, built from the kMoves picture, heading and text.
        h += std::string("<div class=\"thing moves\">\n<img src=\"PICS/") + m.picture + ".PNG\" alt=\"" +
             escape(t(kPictureOf) + t(m.head)) + "\">\n";
        h += "<div><h3>" + escape(t(m.head)) + "</h3><p>" + escape(t(m.text)) + "</p></div>\n</div>\n";
    }

    // The things of the world, group by group. Types without an entry of
    // their own are listed at the end of the last group with the comment
    // of their definition.
    std::set<int> described;
    // For each group, every Thing is scanned and those of other groups are skipped. Within a
    // group, entries appear in help::things() order.
    for (int g = 0; g < help::G_COUNT; ++g) {
        head(kGroupIds[g], t(kGroupHead[g]));
        para(escape(t(kGroupIntro[g])));
        for (const help::Thing& th : help::things()) {
            if (th.group != g) continue;
            std::string ids;
            const ObjectType* shown = nullptr;
            // Collects the listed types that exist in types. data-types lists them separated by
            // spaces, and the picture comes from the first one found. For example, types {7, 8}
            // with only 8 defined give ids "8" and 8's picture, while the anchor stays type-7.
            for (int n : th.types) {
                auto it = types.find(n);
                if (it == types.end()) continue;
                if (!shown) shown = &it->second;
                ids += (ids.empty() ? "" : " ") + std::to_string(n);
                // Marks the type so the leftover pass below does not list it a second time.
                described.insert(n);
            }
            if (!shown) continue; // a type the world no longer has
            const std::string name = t(th.name);
            // front() is valid here because a non-null shown means th.types has at least one
            // element.
            h += "<div class=\"thing\" id=\"type-" + std::to_string(th.types.front()) +
                 "\" data-types=\"" + ids + "\">\n";
            h += "<img src=\"" + escape(help_picture_path(*shown)) + "\" alt=\"" +
                 escape(t(kPictureOf) + name) + "\">\n";
            h += "<div><h3>" + escape(name) + "</h3><p>" + escape(t(th.text)) + "</p></div>\n";
            h += "</div>\n";
        }
        // After the things of the last group, each type that no Thing described is appended, with
        // its definition comment as heading and alt text. For example, with types 1..3 and things
        // covering 1 and 3, only type 2 is appended.
        if (g == help::G_COUNT - 1)
            for (const auto& [n, type] : types) {
                if (described.count(n)) continue;
                h += "<div class=\"thing\" id=\"type-" + std::to_string(n) + "\" data-types=\"" +
                     std::to_string(n) + "\">\n<img src=\"" + escape(help_picture_path(type)) +
                     "\" alt=\"" + escape(type.comment) + "\">\n<div><h3>" +
                     escape(type.comment) + "</h3></div>\n</div>\n";
            }
    }

    head("ground", t(kGroundHead));
    for (const Tr& p : kGround)
        para(t(p));

    head("missions", t(kMissionsHead));
    para(escape(t(kMissionsIntro)));
    h += "<ol>\n";
    // Each mission becomes one list item, in the order missions_of returns.
    for (const MissionEntry& m : missions_of(missions, abbreviation)) {
        std::string brief;
        for (const std::string& b : m.briefing)
            brief += (brief.empty() ? "" : " ") + b;
        // The value attribute makes the list number the level itself, so it stays right when some
        // missions are skipped: level 5 is shown as 5.
        h += "<li value=\"" + std::to_string(m.level) + "\"><b>" + escape(m.name) + "</b>";
        if (!brief.empty()) h += t(kColon) + escape(brief);
        // Marks missions whose camera stays put, which the fixed-camera movement text refers to.
        if (m.level_type != 0) h += " <i>" + escape(t(kFixedCamera)) + "</i>";
        h += "</li>\n";
    }
    h += "</ol>\n";

    head("keys", t(kKeysHead));
    // The header row comes first, then one row per kKeys entry.
    h += "<table>\n<tr><th>" + escape(t(kKeyCol)) + "</th><th>" + escape(t(kWhatCol)) +
         "</th></tr>\n";
    for (const KeyRow& k : kKeys)
        h += "<tr><td><b>" + escape(t(k.key)) + "</b></td><td>" + escape(t(k.what)) +
             "</td></tr>\n";
    h += "</table>\n";

    head("menus", t(kMenusHead));
    for (const Tr& p : kMenus)
        para(escape(t(p)));

    head("files", t(kFilesHead));
    // Not escaped, because the files texts contain <code> tags.
    for (const Tr& p : kFiles)
        para(t(p));

    head("command", t(kCommandHead));
    h += "<dl>\n";
    for (const CommandRow& c : kCommands)
        h += "<dt><code>" + escape(c.command) + "</code></dt>\n<dd>" + t(c.what) + "</dd>\n";
    h += "</dl>\n</body>\n</html>\n";
    // The whole page is returned as one UTF-8 string, and the caller decides where it is written.
    return h;
}

} // namespace content
