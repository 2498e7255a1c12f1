#pragma once
// The object-to-JSON form of the transfer objects: one JSON object whose members
// are the object's fields, named and ordered as declared; texts as strings (a
// character as a one-character string), integers, enumerations (by ordinal) and
// doubles as numbers, booleans as true/false, an absent object as null, a
// referred object as a nested object built the same way, arrays as arrays. A
// field whose value reads "NaoGerarJson" is left out.
#include <QString>
// Only the declarations: the JSON library's templates cost every unit that
// parses them about as much as the Qt headers do, and most units that see
// this header only pass TJson along. A unit that builds or reads JSON
// includes <nlohmann/json.hpp> itself.
#include <nlohmann/json_fwd.hpp>

using TJson = nlohmann::ordered_json;

class TClientDataSet;

// The mapper's context of a conversion. It carries nothing of its own yet; the
// conversions take it (or none) so that callers keep one signature.
class TContextoJson {
};

// An object that can be written as JSON (the non-owned references of the
// transfer objects point to one of these).
class TObjetoJson {
public:
    virtual ~TObjetoJson() = default;
    virtual TJson ToJson(TContextoJson* ctx = nullptr, bool SomenteLinhaDataSet = false) const = 0;
};

namespace utils::json {

// Adds a text member unless its value is the "leave me out" mark.
void membroTexto(TJson& j, const char* nome, const QString& valor);
// A character as a one-character string (the null character as an empty one).
void membroCaracter(TJson& j, const char* nome, QChar valor);
// A referred object: nested, or null when absent. The fields of a referred
// object are always converted with SomenteLinhaDataSet off.
void membroObjeto(TJson& j, const char* nome, const TObjetoJson* valor, TContextoJson* ctx);

// A client dataset as an array with one object per row, its fields named and
// typed as above (null values as null); "[{}]" for a dataset without fields;
// only the current row with SomenteLinhaDataSet. An absent dataset is null.
// The dataset's cursor is left where it was.
TJson dataSet(const TClientDataSet* ds, bool SomenteLinhaDataSet = false);
// A dataset field of an object (always all rows).
void membroDataSet(TJson& j, const char* nome, const TClientDataSet* ds);
// A key edit with a picker, written as its four fields only.
TJson editSelRegistro(const QString& fListaRegsitros, const QString& fCaption, int fFieldIndex,
                      const QString& fFieldLabel);

// The records of a client dataset as the export-period configurations keep
// them: an array with one object per record, in record order, keys the field
// names in lower case, null fields and "NaoGerarJson" texts left out, numbers
// as JSON numbers and every other value as its text with line breaks removed;
// "[{}]" for a dataset without fields, "[]" for a closed one. The cursor stays.
QString registrosDataSet(const TClientDataSet& ds);
// Loads such records back: the dataset's records are replaced by them (a
// closed dataset with field definitions is created first), each key going to
// the field of that name in any letter case (keys without a field are
// skipped). The loaded records are the dataset's state, not changes to send:
// the change log is merged. Bad JSON or a value a field refuses raises.
void carregaRegistros(TClientDataSet& ds, const QString& json);

// UTF-8 text of a JSON value and back.
QString texto(const TJson& j);
// The system's compact JSON text (external-login token, personal-data log):
// no blanks between tokens; inside strings only the quotation mark and the
// backslash (by a backslash) and the character of code 0 (as \u0000) are
// escaped, every other character (line breaks, "/", letters outside ASCII)
// is written as it is. Integers as integers, other numbers in the general
// format with up to 15 significant digits.
QString textoCompacto(const TJson& j);
// Appends one JSON string (quotes included) in that form.
void escreveTextoCompacto(QString& out, const QString& texto);
// Reads a text in that form back: control characters written raw inside
// strings are taken as they are. Raises like le on bad JSON.
TJson leCompacto(const QString& texto);
TJson le(const QString& texto);  // raises Exception with a Portuguese message on bad JSON

}  // namespace utils::json
