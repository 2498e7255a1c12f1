#pragma once
// Field types, field definitions, fields and parameters of the client dataset.
#include "platform/data/DateTime.h"
#include "platform/data/Exceptions.h"
#include "platform/data/RowStore.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

class TClientDataSet;

#if defined(__GNUC__)
#define ZELT_HOT inline __attribute__((always_inline))
#else
#define ZELT_HOT inline
#endif

namespace data {

// Where typed setters write while the dataset edits or inserts a row. The dataset
// keeps it current; `plain` says nothing but the modified flag needs telling
// (no calculated fields, no view listening).
struct EditTarget {
    RowStore* store = nullptr;
    uint32_t slot = 0;
    char* row = nullptr;  // the row's bytes (rows never move while they live)
    bool plain = false;
    bool modified = false;
    RowStore* plainStore = nullptr;  // store while editing with plain set, else null
};

// Target of fields that belong to no dataset: never plain, so setters take the checked path.
inline EditTarget detachedEditTarget;

}  // namespace data

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftAutoInc, ftBlob, ftMemo, ftFixedChar, ftWideString,
    ftLargeint, ftTimeStamp, ftFMTBcd, ftWideMemo
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Provider flags: which updates and which WHERE clauses a field takes part in.
enum TProviderFlag : unsigned { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = unsigned;

namespace data {
QString fieldTypeName(TFieldType t);
StorageKind storageOf(TFieldType t);
bool isStringType(TFieldType t);   // string, wide string, fixed char, memo
bool isIntegerType(TFieldType t);  // small, integer, word, auto-increment, large integer
bool isNumericType(TFieldType t);  // integer kinds, float, currency, BCD
bool isDateType(TFieldType t);     // date, time, date-time, SQL timestamp
}  // namespace data

// A required field was posted without a value.
class ERequiredFieldError : public EDatabaseError {
public:
    ERequiredFieldError(const QString& fieldName, const QString& displayLabel);
    QString FieldName;
    QString DisplayLabel;
};

// A post would give two rows the same key in a unique index.
class EKeyViolation : public EDatabaseError {
public:
    explicit EKeyViolation(const QString& indexName);
    QString IndexName;
};

struct TFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;       // characters of a string, decimals of a BCD
    int Precision = 0;  // digits of a BCD
    bool Required = false;
    bool ReadOnly = false;
};

class TFieldDefs {
public:
    void Add(const QString& name, TFieldType type, int size = 0, bool required = false);
    TFieldDef& AddFieldDef();
    void Clear() { defs_.clear(); }
    int Count() const { return int(defs_.size()); }
    bool IsEmpty() const { return defs_.empty(); }
    TFieldDef& operator[](int i) { return defs_[size_t(i)]; }
    const TFieldDef& operator[](int i) const { return defs_[size_t(i)]; }
    int IndexOf(const QString& name) const;  // case-insensitive; -1 when absent
    const TFieldDef* Find(const QString& name) const;
    const std::vector<TFieldDef>& Items() const { return defs_; }
    std::vector<TFieldDef>& Items() { return defs_; }

private:
    std::vector<TFieldDef> defs_;
};

class TField {
public:
    virtual ~TField();
    TField(const TField&) = delete;  // a dataset knows its fields (and lookup datasets their readers) by address
    TField& operator=(const TField&) = delete;
    virtual QString ClassName() const = 0;

    // Identity and layout.
    QString FieldName;
    QString Name;  // component name
    TFieldKind FieldKind = fkData;
    TFieldType DataType() const { return dataType_; }
    int Size = 0;
    int Precision = 0;
    int Index() const;
    TClientDataSet* DataSet() const { return dataSet_; }

    // Presentation and editing.
    QString DisplayLabel() const { return displayLabel_.isEmpty() ? FieldName : displayLabel_; }
    void SetDisplayLabel(const QString& s) { displayLabel_ = s; }
    int DisplayWidth() const;
    void SetDisplayWidth(int w) { displayWidth_ = w; }
    // Whether a display width was given; without one DisplayWidth is the type's default.
    bool hasDisplayWidth() const { return displayWidth_ > 0; }
    QString DisplayFormat;
    QString EditFormat;
    QString EditMask;
    // The message a failed constraint of the field shows. Reports also read it
    // as a mark: "NAO MOSTRA" keeps the field out of their exported files.
    QString ConstraintErrorMessage;
    TAlignment Alignment = taLeftJustify;
    bool Visible = true;
    bool Required = false;
    bool ReadOnly = false;
    TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
    QString DisplayValues = QStringLiteral("True;False");  // boolean texts
    // Money: without a DisplayFormat the display text is the settings' currency form
    // ("R$ 1.234,50"). Set for currency fields; float and BCD fields may be flagged.
    bool Currency = false;

    // Lookup fields: the value of LookupResultField of the row of LookupDataSet
    // whose LookupKeyFields equal this dataset's KeyFields. When the lookup dataset
    // is destroyed the field lets go of it and reads as null.
    TClientDataSet* LookupDataSet() const { return lookupDataSet_; }
    void SetLookupDataSet(TClientDataSet* ds);
    QString KeyFields;
    QString LookupKeyFields;
    QString LookupResultField;
    bool Lookup() const { return FieldKind == fkLookup; }
    bool Calculated() const { return FieldKind == fkCalculated || FieldKind == fkInternalCalc; }

    std::function<void(TField&)> OnChange;
    std::function<void(TField&)> OnValidate;
    // Gives the text shown for the field in place of the formatted value
    // (`DisplayText` true for display, false for editing); asked also for a null.
    std::function<void(TField& Sender, QString& Text, bool DisplayText)> OnGetText;

    // Values of the current row (the edit buffer while editing).
    bool IsNull() const;
    void Clear();
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    double AsCurrency() const { return AsFloat(); }
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QVariant AsVariant() const;
    QVariant Value() const { return AsVariant(); }
    QByteArray AsBytes() const;
    QString DisplayText() const;
    QString Text() const { return AsString(); }

    ZELT_HOT void SetAsString(const QString& v)
    {
        if (data::Column* c = PlainColumn(); c && (fast_ & fastString) && (v.size() <= Size || (fast_ & fastUnbounded))) {
            c->putString(edit_->row, v);
            edit_->modified = true;
            return;
        }
        SetAsStringSlow(v);
    }
    // Raises what SetAsString would raise for a text that does not convert to
    // this field's type (EConvertError; EDatabaseError for a whole number out
    // of the type's range), touching no record: a caller can refuse a typed
    // value before it puts the dataset into editing.
    void CheckText(const QString& text) const;
    ZELT_HOT void SetAsInteger(int v)
    {
        if (data::Column* c = PlainColumn(); c && (fast_ & fastInt32)) { c->put<int32_t>(edit_->row, v); edit_->modified = true; return; }
        SetAsLargeInt(v);
    }
    ZELT_HOT void SetAsLargeInt(qint64 v)
    {
        if (data::Column* c = PlainColumn(); c && (fast_ & fastInt64)) { c->put<int64_t>(edit_->row, v); edit_->modified = true; return; }
        SetAsLargeIntSlow(v);
    }
    ZELT_HOT void SetAsFloat(double v)
    {
        if (data::Column* c = PlainColumn(); c && (fast_ & fastFloat) && std::isfinite(v))
            { c->put<double>(edit_->row, (fast_ & fastNormalize) ? Normalized(v) : v); edit_->modified = true; return; }
        SetAsFloatSlow(v);
    }
    void SetAsCurrency(double v) { SetAsFloat(v); }
    ZELT_HOT void SetAsDateTime(TDateTime v)
    {
        if (data::Column* c = PlainColumn(); c && (fast_ & fastDate) && std::isfinite(v))
            { c->put<double>(edit_->row, (fast_ & fastNormalize) ? Normalized(v) : v); edit_->modified = true; return; }
        SetAsDateTimeSlow(v);
    }
    ZELT_HOT void SetAsBoolean(bool v)
    {
        if (data::Column* c = PlainColumn(); c && (fast_ & fastInt8)) { c->put<int8_t>(edit_->row, v ? 1 : 0); edit_->modified = true; return; }
        SetAsBooleanSlow(v);
    }
    void SetAsVariant(const QVariant& v);
    void SetValue(const QVariant& v) { SetAsVariant(v); }
    void SetAsBytes(const QByteArray& v);

    // The value before the pending change of this row, and the value being posted.
    QVariant OldValue() const;
    QVariant NewValue() const;

    // Column of the row store (data fields) or slot of the calculated buffer.
    int StoreIndex() const { return store_; }

protected:
    explicit TField(TFieldType t) : Currency(t == ftCurrency), dataType_(t), fast_(FastWritesOf(t)) {}

private:
    friend class TClientDataSet;
    // The edit buffer's column when a plain data field can be written without checks beyond these.
    // (A plain target means the dataset has no calculated or lookup fields, so this is a data field.)
    data::Column* PlainColumn() const
    {
        data::RowStore* s = edit_->plainStore;
        if (!s || ReadOnly || OnValidate || OnChange) return nullptr;
        return &s->col(store_);
    }
    // Which typed setters may write a value of the field's type straight into its column.
    // fastNormalize: the value is brought to what the type holds first (the day of a date,
    // the time of day of a time, a date-time to the millisecond).
    enum : uint8_t { fastInt32 = 1, fastInt64 = 2, fastFloat = 4, fastDate = 8, fastInt8 = 16, fastString = 32, fastUnbounded = 64,
                     fastNormalize = 128 };
    static uint8_t FastWritesOf(TFieldType t)
    {
        switch (data::storageOf(t)) {
        case data::StorageKind::Int32: return fastInt32;
        case data::StorageKind::Int64: return fastInt64;
        case data::StorageKind::Int8: return fastInt8;
        case data::StorageKind::Double:
            if (t == ftBCD || t == ftFMTBcd) return 0;
            return uint8_t(fastFloat | (data::isDateType(t) ? fastDate | fastNormalize : 0));
        case data::StorageKind::String: return uint8_t(fastString | (t == ftMemo || t == ftWideMemo ? fastUnbounded : 0));
        default: return 0;
        }
    }
    bool IsDateKind() const { return dataType_ == ftDate || dataType_ == ftTime || dataType_ == ftDateTime || dataType_ == ftTimeStamp; }
    double Normalized(double v) const;  // what a value of the field's type keeps of v
    void SetAsFloatSlow(double v);
    void SetAsLargeIntSlow(qint64 v);
    void SetAsStringSlow(const QString& v);
    void SetAsDateTimeSlow(TDateTime v);
    void SetAsBooleanSlow(bool v);
    void CheckWritable() const;
    bool FastColumn(data::Column*& c, uint32_t& slot);  // direct write to a data field's stored value
    const data::Column* ReadColumn(uint32_t& slot) const;  // nullptr: no row
    QVariant CalcValue() const;
    void WriteCalc(const QVariant& v);
    void Changed();

    TFieldType dataType_;
    uint8_t fast_;
    TClientDataSet* dataSet_ = nullptr;
    data::EditTarget* edit_ = &data::detachedEditTarget;
    int store_ = -1;
    TClientDataSet* lookupDataSet_ = nullptr;
    QString displayLabel_;
    int displayWidth_ = 0;
};

#define ZELT_FIELD_CLASS(Cls, Type)                                     \
    class Cls : public TField {                                         \
    public:                                                             \
        Cls() : TField(Type) {}                                         \
        explicit Cls(TFieldType t) : TField(t) {}                       \
        QString ClassName() const override { return QStringLiteral(#Cls); } \
    };

ZELT_FIELD_CLASS(TStringField, ftString)
ZELT_FIELD_CLASS(TWideStringField, ftWideString)
ZELT_FIELD_CLASS(TMemoField, ftMemo)
ZELT_FIELD_CLASS(TBlobField, ftBlob)
ZELT_FIELD_CLASS(TIntegerField, ftInteger)
ZELT_FIELD_CLASS(TSmallintField, ftSmallint)
ZELT_FIELD_CLASS(TLargeintField, ftLargeint)
ZELT_FIELD_CLASS(TFloatField, ftFloat)
ZELT_FIELD_CLASS(TCurrencyField, ftCurrency)
ZELT_FIELD_CLASS(TBCDField, ftBCD)
ZELT_FIELD_CLASS(TFMTBCDField, ftFMTBcd)
ZELT_FIELD_CLASS(TBooleanField, ftBoolean)
ZELT_FIELD_CLASS(TDateField, ftDate)
ZELT_FIELD_CLASS(TTimeField, ftTime)
ZELT_FIELD_CLASS(TDateTimeField, ftDateTime)
ZELT_FIELD_CLASS(TSQLTimeStampField, ftTimeStamp)
#undef ZELT_FIELD_CLASS

// Makes the field class of a type (TIntegerField for ftInteger, ...).
namespace data {
std::unique_ptr<TField> createField(TFieldType type);
}  // namespace data

// Parameters of a provider's command.
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

class TParam {
public:
    QString Name;
    TFieldType DataType = ftUnknown;
    TParamType ParamType = ptInput;
    QVariant Value;

    bool IsNull() const { return Value.isNull(); }
    void Clear() { Value = QVariant(); }
    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    void SetAsString(const QString& v) { DataType = ftString; Value = v; }
    void SetAsInteger(int v) { DataType = ftInteger; Value = v; }
    void SetAsLargeInt(qint64 v) { DataType = ftLargeint; Value = v; }
    void SetAsFloat(double v) { DataType = ftFloat; Value = v; }
    void SetAsCurrency(double v) { DataType = ftCurrency; Value = v; }
    void SetAsDateTime(TDateTime v) { DataType = ftDateTime; Value = v; }
    void SetAsDate(TDateTime v) { DataType = ftDate; Value = v; }
    void SetAsBCD(double v) { DataType = ftBCD; Value = v; }
    void SetAsBoolean(bool v) { DataType = ftBoolean; Value = v; }
};

class TParams {
public:
    TParam& CreateParam(TFieldType type, const QString& name, TParamType paramType = ptInput);
    TParam& ParamByName(const QString& name);  // EDatabaseError "Parameter 'X' not found"
    const TParam& ParamByName(const QString& name) const;
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;
    int Count() const { return int(items_.size()); }
    TParam& operator[](int i) { return items_[size_t(i)]; }
    const TParam& operator[](int i) const { return items_[size_t(i)]; }
    void Clear() { items_.clear(); }

private:
    std::vector<TParam> items_;
};

// Text of a variant the way fields and parameters convert it.
namespace data {
QString variantToText(const QVariant& v, TFieldType hint = ftUnknown);
}  // namespace data
