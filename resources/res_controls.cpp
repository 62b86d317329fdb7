// The Controls window's texts (see res_controls.h).
#include "resources/res_controls.h"

namespace {

// One row per language number, row 0 for language 1, each holding RES_CTL_COUNT texts in the order
// of the res_controls_text enum. Adding an enum value therefore means adding a text at the same
// place in all six rows. The %1$s and %2$s forms number their arguments, so a language can put the
// key and the action in either order while the caller passes them in a fixed order.
const char* const kTexts[6][RES_CTL_COUNT] = {
    {"Controls", "Action", "Key", "Game pad", "Up", "Down", "Left", "Right", "Action", "Spare",
     "Jump", "Action (second key)",
     "Choose a row, then press the new key or pad button.",
     "Press a key or pad button for %s. Escape cancels.",
     "%1$s was used by %2$s: the two actions swapped.", "%1$s: %2$s.",
     "The start-up controls are back.", "Defaults", "Close", "(none)"},
    {"Commandes", "Action", "Touche", "Manette", "Haut", "Bas", "Gauche", "Droite", "Action",
     "Réserve", "Saut", "Action (deuxième touche)",
     "Choisissez une ligne, puis appuyez sur la nouvelle touche ou le bouton.",
     "Appuyez sur une touche ou un bouton pour %s. Échap annule.",
     "%1$s servait à %2$s : les deux actions sont échangées.", "%1$s : %2$s.",
     "Les commandes de départ sont rétablies.", "Par défaut", "Fermer", "(aucun)"},
    {"Steuerung", "Aktion", "Taste", "Gamepad", "Hoch", "Runter", "Links", "Rechts", "Aktion",
     "Reserve", "Springen", "Aktion (zweite Taste)",
     "Zeile wählen, dann die neue Taste oder den Knopf drücken.",
     "Taste oder Knopf für %s drücken. Esc bricht ab.",
     "%1$s gehörte zu %2$s: beide Aktionen getauscht.", "%1$s: %2$s.",
     "Die Start-Steuerung ist wiederhergestellt.", "Standard", "Schließen", "(keiner)"},
    {"Controles", "Acción", "Tecla", "Mando", "Arriba", "Abajo", "Izquierda", "Derecha",
     "Acción", "Reserva", "Saltar", "Acción (segunda tecla)",
     "Elija una fila y pulse la nueva tecla o botón.",
     "Pulse una tecla o botón para %s. Escape cancela.",
     "%1$s era de %2$s: las dos acciones se intercambian.", "%1$s: %2$s.",
     "Se han restaurado los controles iniciales.", "Por defecto", "Cerrar", "(ninguno)"},
    {"Comandi", "Azione", "Tasto", "Gamepad", "Su", "Giù", "Sinistra", "Destra", "Azione",
     "Riserva", "Salto", "Azione (secondo tasto)",
     "Scegli una riga, poi premi il nuovo tasto o pulsante.",
     "Premi un tasto o un pulsante per %s. Esc annulla.",
     "%1$s era di %2$s: le due azioni sono scambiate.", "%1$s: %2$s.",
     "I comandi iniziali sono ripristinati.", "Predefiniti", "Chiudi", "(nessuno)"},
    {"Controlos", "Ação", "Tecla", "Comando", "Cima", "Baixo", "Esquerda", "Direita", "Ação",
     "Reserva", "Saltar", "Ação (segunda tecla)",
     "Escolha uma linha e prima a nova tecla ou botão.",
     "Prima uma tecla ou botão para %s. Escape cancela.",
     "%1$s era de %2$s: as duas ações trocaram.", "%1$s: %2$s.",
     "Os controlos iniciais foram repostos.", "Predefinição", "Fechar", "(nenhum)"},
};

} // namespace

// Looks the text up directly by row and column. The returned pointer is to a string literal that
// lives for the whole program.
const char* res_controls_text(int number, int id) {
    // Checked first, so an unknown id gives "" in every language instead of indexing past the row.
    if (id < 0 || id >= RES_CTL_COUNT) return "";
    // Any number outside 1 to 6, including 0 or a negative one, falls back to language 1: number 9
    // with RES_CTL_CLOSE gives "Close".
    if (number < 1 || number > 6) number = 1;
    return kTexts[number - 1][id];
}
