#ifndef ZELT_CUSTOMIZACAO_DLL_H
#define ZELT_CUSTOMIZACAO_DLL_H
/*
 * The interface a dealership's customization library offers the maintenance
 * screens. This header is plain C so that a library can be written in any
 * language that exports C functions.
 *
 * Where the library lies: the folder "CustomizacaoDLL" beside the executable,
 * file "customizacao_<n>.so", <n> being the number of the menu entry last
 * opened (0 in this client). The screen loads it by its absolute path only
 * when it is a regular file inside that folder (a symbolic link is accepted
 * only when its target is inside the folder too), and releases it after every
 * single call: a library keeps no state from one call to the next.
 *
 * Both functions must be exported; a library lacking either one is not used.
 * Every text crossing the boundary is UTF-8 JSON ending in a NUL character.
 * A text the library answers belongs to the library and must stay valid until
 * the next call into it or until it is released (a static buffer will do); the
 * screen copies it at once. A null answer, or one that is not the JSON object
 * described, makes the screen treat the library as not loaded; the reason is
 * shown to the user once per run of the program.
 */

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Called once, when a maintenance screen is first shown. Answers the fields
 * whose leaving calls the library and the buttons to offer:
 *
 *   {"INCLUIREVENTOBTN": [{"CAMPO": "edtCodigo"}, ...],
 *    "BOTAOCUSTOMIZADO": [{"TEXTO": "Recalcular", "EVENTO": "btnRecalcular"}, ...]}
 *
 * CAMPO is the component name of a field of the screen; a field that already
 * reacts to its leaving is not hooked. TEXTO is a button's caption and EVENTO
 * its name. Either member may be left out (no fields, no buttons).
 */
typedef const char* (*DLLListaCamposBotoesFn)(void);
const char* DLLListaCamposBotoes(void);

/*
 * Called when the user leaves a hooked field or clicks one of the buttons.
 * Receives:
 *
 *   {"FORMNAME": "<the screen's caption>",
 *    "CAMPOCHAMADADLL": "<the field left or the button's EVENTO>",
 *    "EMPRESA": "<company code>", "REVENDA": "<dealership code>",
 *    "VALORESCAMPOS": [{"<component name>": "<value as text>", ...}]}
 *
 * and answers the values to put back, component name to text:
 *
 *   {"CAMPORETORNO": [{"edtDescricao": "novo texto", ...}, ...]}
 *
 * Dates travel as "dd/mm/yyyy" (an empty text for no date); numbers as the
 * screen shows them, with "," as the decimal separator.
 */
typedef const char* (*DLLCustomizadoFn)(const char* entrada);
const char* DLLCustomizado(const char* entrada);

#ifdef __cplusplus
}
#endif

#endif
