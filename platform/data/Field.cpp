#include "platform/data/Field.h"
#include "platform/data/Characters.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/ConversionTexts.h"
#include "platform/data/DataPacket.h"
#include "platform/data/EntryRefusals.h"
#include "platform/data/Formats.h"
#include <climits>
#include <cmath>

QString data::fieldTypeName(TFieldType t)
{
    switch (t) {
    case ftString: return QStringLiteral("String");
    case ftSmallint: return QStringLiteral("Smallint");
    case ftInteger: return QStringLiteral("Integer");
    case ftWord: return QStringLiteral("Word");
    case ftBoolean: return QStringLiteral("Boolean");
    case ftFloat: return QStringLiteral("Float");
    case ftCurrency: return QStringLiteral("Currency");
    case ftBCD: return QStringLiteral("BCD");
    case ftDate: return QStringLiteral("Date");
    case ftTime: return QStringLiteral("Time");
    case ftDateTime: return QStringLiteral("DateTime");
    case ftBytes: return QStringLiteral("Bytes");
    case ftAutoInc: return QStringLiteral("AutoInc");
    case ftBlob: return QStringLiteral("Blob");
    case ftMemo: return QStringLiteral("Memo");
    case ftFixedChar: return QStringLiteral("FixedChar");
    case ftWideString: return QStringLiteral("WideString");
    case ftLargeint: return QStringLiteral("Largeint");
    case ftTimeStamp: return QStringLiteral("TimeStamp");
    case ftFMTBcd: return QStringLiteral("FMTBcd");
    case ftWideMemo: return QStringLiteral("WideMemo");
    default: return QStringLiteral("Unknown");
    }
}

data::StorageKind data::storageOf(TFieldType t)
{
    switch (t) {
    case ftBoolean: return data::StorageKind::Int8;
    case ftSmallint: return data::StorageKind::Int16;
    case ftInteger: case ftWord: case ftAutoInc: return data::StorageKind::Int32;
    case ftLargeint: return data::StorageKind::Int64;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: return data::StorageKind::Double;
    case ftBlob: case ftBytes: return data::StorageKind::Bytes;
    default: return data::StorageKind::String;
    }
}

bool data::isStringType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo || t == ftWideMemo;
}

bool data::isIntegerType(TFieldType t)
{
    switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: return true;
    default: return false;
    }
}

bool data::isNumericType(TFieldType t)
{
    switch (t) {
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: return true;
    default: return isIntegerType(t);
    }
}

bool data::isDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

static TDateTime textToDateTime(const QString& s)
{
    TDateTime t = 0;
    if (!TryStrToDateTime(s, t)) throw EConvertError(data::conversionMessage(data::ConversionFailure::DateTime, s));
    return t;
}

ERequiredFieldError::ERequiredFieldError(const QString& fieldName, const QString& displayLabel)
    : EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(displayLabel.isEmpty() ? fieldName : displayLabel)),
      FieldName(fieldName), DisplayLabel(displayLabel)
{
}

EKeyViolation::EKeyViolation(const QString& indexName)
    : EDatabaseError(QStringLiteral("Key violation: duplicate key in index '%1'").arg(indexName)), IndexName(indexName)
{
}

// ---- field definitions ----

void TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    TFieldDef d;
    d.Name = name;
    d.DataType = type;
    d.Size = size;
    d.Required = required;
    if ((type == ftBCD || type == ftFMTBcd) && d.Precision == 0) d.Precision = 18;
    defs_.push_back(d);
}

TFieldDef& TFieldDefs::AddFieldDef()
{
    defs_.emplace_back();
    return defs_.back();
}

int TFieldDefs::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i].Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &defs_[size_t(i)];
}

static std::unique_ptr<TField> makeField(TFieldType type);

std::unique_ptr<TField> data::createField(TFieldType type)
{
    auto f = makeField(type);
    if (data::isNumericType(type)) f->Alignment = taRightJustify;  // numbers line up on the right
    return f;
}

static std::unique_ptr<TField> makeField(TFieldType type)
{
    switch (type) {
    case ftString: case ftFixedChar: return std::make_unique<TStringField>(type);
    case ftWideString: return std::make_unique<TWideStringField>(type);
    case ftMemo: case ftWideMemo: return std::make_unique<TMemoField>(type);
    case ftBlob: case ftBytes: return std::make_unique<TBlobField>(type);
    case ftInteger: case ftWord: case ftAutoInc: return std::make_unique<TIntegerField>(type);
    case ftSmallint: return std::make_unique<TSmallintField>(type);
    case ftLargeint: return std::make_unique<TLargeintField>(type);
    case ftFloat: return std::make_unique<TFloatField>(type);
    case ftCurrency: return std::make_unique<TCurrencyField>(type);
    case ftBCD: return std::make_unique<TBCDField>(type);
    case ftFMTBcd: return std::make_unique<TFMTBCDField>(type);
    case ftBoolean: return std::make_unique<TBooleanField>(type);
    case ftDate: return std::make_unique<TDateField>(type);
    case ftTime: return std::make_unique<TTimeField>(type);
    case ftDateTime: return std::make_unique<TDateTimeField>(type);
    case ftTimeStamp: return std::make_unique<TSQLTimeStampField>(type);
    default: throw EDatabaseError(QStringLiteral("Field type %1 is not supported").arg(int(type)));
    }
}

// ---- conversions ----

static QString boolText(bool v, const QString& displayValues)
{
    const QStringList parts = displayValues.split(u';');
    if (v) return parts.value(0, QStringLiteral("True"));
    return parts.value(1, QStringLiteral("False"));
}

static QString dateText(TFieldType t, double v)
{
    switch (t) {
    case ftDate: return DateToStr(v);
    case ftTime: return TimeToStr(v);
    default: return DateTimeToStr(v);
    }
}

QString data::variantToText(const QVariant& v, TFieldType hint)
{
    if (v.isNull()) return {};
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        if (data::isDateType(hint)) return dateText(hint, v.toDouble());
        return FloatToStr(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return DateToStr(FromQDate(v.toDate()));
    case QMetaType::QDateTime: return DateTimeToStr(FromQDateTime(v.toDateTime()));
    default: return v.toString();
    }
}

bool TField::IsNull() const
{
    if (FieldKind != fkData) return CalcValue().isNull();
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    return !c || c->isNull(slot);
}

QVariant TField::AsVariant() const
{
    if (FieldKind != fkData) return CalcValue();
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c) return {};
    return data::storedValue(*c, slot, dataType_);
}

QString TField::AsString() const
{
    if (FieldKind != fkData) {
        const QVariant v = CalcValue();
        if (dataType_ == ftBoolean && !v.isNull()) return boolText(v.toBool(), DisplayValues);
        return data::variantToText(v, dataType_);
    }
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c || c->isNull(slot)) return {};
    switch (c->kind()) {
    case data::StorageKind::String: return c->getString(slot).toString();
    case data::StorageKind::Bytes: return QString::fromLatin1(c->getBytes(slot));
    case data::StorageKind::Int8: return boolText(c->getInt(slot) != 0, DisplayValues);
    case data::StorageKind::Double:
        if (data::isDateType(dataType_)) return dateText(dataType_, c->getDouble(slot));
        return FloatToStr(c->getDouble(slot));
    default: return IntToStr(c->getInt(slot));
    }
}

qint64 TField::AsLargeInt() const
{
    if (FieldKind != fkData) {
        const QVariant v = CalcValue();
        if (v.isNull()) return 0;
        if (v.metaType().id() == QMetaType::QString) return StrToInt64(v.toString());
        return qint64(std::llrint(v.toDouble()));
    }
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c || c->isNull(slot)) return 0;
    switch (c->kind()) {
    case data::StorageKind::String: return StrToInt64(c->getString(slot).toString());
    case data::StorageKind::Bytes: throw EDatabaseError(QStringLiteral("Invalid variant type conversion for field '%1'").arg(FieldName));
    case data::StorageKind::Double: return qint64(std::llrint(c->getDouble(slot)));  // rounds halves to even
    default: return c->getInt(slot);
    }
}

int TField::AsInteger() const { return int(AsLargeInt()); }

double TField::AsFloat() const
{
    if (FieldKind != fkData) {
        const QVariant v = CalcValue();
        if (v.isNull()) return 0;
        if (v.metaType().id() == QMetaType::QString) return StrToFloat(v.toString());
        return v.toDouble();
    }
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c || c->isNull(slot)) return 0;
    switch (c->kind()) {
    case data::StorageKind::String: {
        const QString s = c->getString(slot).toString();
        return s.trimmed().isEmpty() ? 0.0 : StrToFloat(s);
    }
    case data::StorageKind::Bytes: throw EDatabaseError(QStringLiteral("Invalid variant type conversion for field '%1'").arg(FieldName));
    default: return c->getDouble(slot);
    }
}

TDateTime TField::AsDateTime() const
{
    if (FieldKind != fkData) {
        const QVariant v = CalcValue();
        if (v.isNull()) return 0;
        if (v.metaType().id() == QMetaType::QString) return textToDateTime(v.toString());
        return v.toDouble();
    }
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c || c->isNull(slot)) return 0;
    if (c->kind() == data::StorageKind::String) return textToDateTime(c->getString(slot).toString());
    if (c->kind() == data::StorageKind::Bytes) throw EDatabaseError(QStringLiteral("Invalid variant type conversion for field '%1'").arg(FieldName));
    return c->getDouble(slot);
}

bool TField::AsBoolean() const
{
    if (FieldKind != fkData) {
        const QVariant v = CalcValue();
        if (v.isNull()) return false;
        if (v.metaType().id() == QMetaType::QString) {
            const QString s = v.toString();
            return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
        }
        return v.toDouble() != 0;
    }
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c || c->isNull(slot)) return false;
    if (c->kind() == data::StorageKind::String) {
        const QStringView s = c->getString(slot);
        return !s.isEmpty() && QStringLiteral("TtYy").contains(s[0]);
    }
    if (c->kind() == data::StorageKind::Bytes) throw EDatabaseError(QStringLiteral("Invalid variant type conversion for field '%1'").arg(FieldName));
    return c->getDouble(slot) != 0;
}

QByteArray TField::AsBytes() const
{
    if (FieldKind != fkData) return CalcValue().toByteArray();
    uint32_t slot;
    const data::Column* c = ReadColumn(slot);
    if (!c || c->isNull(slot)) return {};
    if (c->kind() == data::StorageKind::Bytes) return c->getBytes(slot);
    return AsString().toUtf8();
}

QString TField::DisplayText() const
{
    if (OnGetText) {
        QString text;
        OnGetText(const_cast<TField&>(*this), text, true);
        return text;
    }
    if (IsNull()) return {};
    if (!DisplayFormat.isEmpty()) {
        if (data::isNumericType(dataType_)) return FormatFloat(DisplayFormat, AsFloat());
        if (data::isDateType(dataType_)) return FormatDateTime(DisplayFormat, AsDateTime());
    }
    if (dataType_ == ftBoolean) return boolText(AsBoolean(), DisplayValues);
    if (Currency && (dataType_ == ftFloat || dataType_ == ftCurrency || dataType_ == ftBCD || dataType_ == ftFMTBcd))
        return data::currencyText(AsFloat(), FormatSettings().CurrencyDecimals);
    return AsString();
}

int TField::DisplayWidth() const
{
    if (displayWidth_ > 0) return displayWidth_;
    if (data::isStringType(dataType_) && dataType_ != ftMemo && dataType_ != ftWideMemo) return Size > 0 ? Size : 20;
    if (dataType_ == ftBoolean) return 5;
    if (data::isDateType(dataType_)) return 18;
    return 10;
}

// ---- writing ----

// Values go through one path: convert to the field's type, store, validate, tell the views.
void TField::SetAsVariant(const QVariant& v)
{
    CheckWritable();
    if (FieldKind != fkData) {
        QVariant stored = v;
        if (!v.isNull() && data::isStringType(dataType_) && Size > 0) {
            stored = data::leftCharacters(data::variantToText(v, dataType_), Size).toString();
        }
        WriteCalc(stored);
        Changed();
        return;
    }
    uint32_t slot;
    data::Column* c = const_cast<data::Column*>(ReadColumn(slot));
    if (!c) throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (OnValidate) {
        // Keep the old value to restore when validation refuses the new one.
        const QVariant previous = data::storedValue(*c, slot, dataType_);
        data::storeValue(*c, slot, dataType_, v, Size);
        try {
            OnValidate(*this);
        } catch (...) {
            data::storeValue(*c, slot, dataType_, previous, Size);
            throw;
        }
    } else {
        data::storeValue(*c, slot, dataType_, v, Size);
    }
    Changed();
}

void TField::Clear() { SetAsVariant(QVariant()); }

// The yes/no a text gives a boolean field: its display values or T/F
// (True/False), in any case; false when it is neither.
static bool booleanOfText(const QString& text, const QString& displayValues, bool& value)
{
    const QStringList parts = displayValues.split(u';');
    const QString t = text.trimmed();
    auto is = [&](const QString& a, const char* b) { return t.compare(a, Qt::CaseInsensitive) == 0 || t.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; };
    if (is(parts.value(0), "True") || is(QStringLiteral("T"), "T")) {
        value = true;
        return true;
    }
    if (is(parts.value(1), "False") || is(QStringLiteral("F"), "F")) {
        value = false;
        return true;
    }
    return false;
}

void TField::CheckText(const QString& text) const
{
    // A sized text takes what fits, whole; it is never cut to its size
    // unseen. Empty texts (null) and calculated values take any text.
    if (data::isStringType(dataType_)) {
        const bool sized = Size > 0 && dataType_ != ftMemo && dataType_ != ftWideMemo && FieldKind == fkData;
        if (sized && data::characterCount(text) > Size)
            throw EConvertError(data::tooLongMessage(Size));
        return;
    }
    if (text.isEmpty() || FieldKind != fkData)
        return;
    if (dataType_ == ftBoolean && FieldKind == fkData) {
        bool value;
        if (!booleanOfText(text, DisplayValues, value))
            throw EConvertError(data::conversionMessage(data::ConversionFailure::Boolean, text, FieldName));
        return;
    }
    // The same conversion a write makes, into a row of its own.
    data::RowStore scratch({data::storageOf(dataType_)});
    data::storeValue(scratch.col(0), scratch.appendRow(), dataType_, text, Size);
    // A day before 1900 converts, but no date field takes it.
    TDateTime d = 0;
    if (data::isDateType(dataType_) && dataType_ != ftTime && TryStrToDateTime(text, d) &&
        YearOf(d) < data::kFirstYear)
        throw EConvertError(data::dateBefore1900Message(text));
}

void TField::SetAsStringSlow(const QString& v)
{
    if (data::isStringType(dataType_)) {
        data::Column* c;
        uint32_t slot;
        if (FastColumn(c, slot) && c->kind() == data::StorageKind::String) {
            // A text longer than the field is cut to its size, as the platform does.
            const bool sized = Size > 0 && dataType_ != ftMemo && dataType_ != ftWideMemo;
            c->setString(slot, sized && v.size() > Size ? data::leftCharacters(v, Size) : QStringView(v));
            Changed();
            return;
        }
        SetAsVariant(v);
        return;
    }
    // An empty text clears a non-text field.
    if (v.isEmpty()) {
        SetAsVariant(QVariant());
        return;
    }
    if (dataType_ == ftBoolean && FieldKind == fkData) {
        bool value;
        if (!booleanOfText(v, DisplayValues, value))
            throw EConvertError(data::conversionMessage(data::ConversionFailure::Boolean, v, FieldName));
        SetAsBoolean(value);
        return;
    }
    SetAsVariant(v);
}

bool TField::FastColumn(data::Column*& c, uint32_t& slot)
{
    if (FieldKind != fkData || OnValidate) return false;
    CheckWritable();
    c = const_cast<data::Column*>(ReadColumn(slot));
    return c != nullptr;
}

// The typed setters write straight into the row when the type needs no conversion;
// anything else goes through SetAsVariant.
void TField::SetAsLargeIntSlow(qint64 v)
{
    data::Column* c;
    uint32_t slot;
    if (FastColumn(c, slot)) {
        const data::StorageKind k = c->kind();
        if ((k == data::StorageKind::Int32 && v >= INT32_MIN && v <= INT32_MAX) || k == data::StorageKind::Int64 ||
            (k == data::StorageKind::Int16 && v >= INT16_MIN && v <= INT16_MAX)) {
            c->setInt(slot, v);
            Changed();
            return;
        }
        if (k == data::StorageKind::Double && data::isNumericType(dataType_)) {
            c->setDouble(slot, double(v));
            Changed();
            return;
        }
    }
    SetAsVariant(QVariant(v));
}

void TField::SetAsFloatSlow(double v)
{
    data::Column* c;
    uint32_t slot;
    if (FastColumn(c, slot) && c->kind() == data::StorageKind::Double && std::isfinite(v)) {
        c->setDouble(slot, Normalized(v));
        Changed();
        return;
    }
    SetAsVariant(QVariant(v));
}

double TField::Normalized(double v) const { return data::storedNumber(dataType_, Size, v); }

void TField::SetAsBooleanSlow(bool v)
{
    data::Column* c;
    uint32_t slot;
    if (FastColumn(c, slot) && c->kind() == data::StorageKind::Int8) {
        c->setInt(slot, v ? 1 : 0);
        Changed();
        return;
    }
    SetAsVariant(QVariant(v));
}

void TField::SetAsBytes(const QByteArray& v) { SetAsVariant(QVariant(v)); }

void TField::SetAsDateTimeSlow(TDateTime v)
{
    if (data::isStringType(dataType_)) {
        SetAsVariant(dateText(dataType_ == ftString ? ftDateTime : dataType_, v));
        return;
    }
    data::Column* c;
    uint32_t slot;
    if (FastColumn(c, slot) && c->kind() == data::StorageKind::Double && std::isfinite(v)) {
        c->setDouble(slot, Normalized(v));
        Changed();
        return;
    }
    SetAsVariant(QVariant(v));
}

// ---- parameters ----

QString TParam::AsString() const { return data::variantToText(Value, DataType); }

int TParam::AsInteger() const
{
    if (Value.isNull()) return 0;
    if (Value.metaType().id() == QMetaType::QString) return StrToInt(Value.toString());
    return int(std::llrint(Value.toDouble()));
}

double TParam::AsFloat() const
{
    if (Value.isNull()) return 0;
    if (Value.metaType().id() == QMetaType::QString) return StrToFloat(Value.toString());
    return Value.toDouble();
}

TDateTime TParam::AsDateTime() const
{
    if (Value.isNull()) return 0;
    if (Value.metaType().id() == QMetaType::QString) return textToDateTime(Value.toString());
    if (Value.metaType().id() == QMetaType::QDateTime) return FromQDateTime(Value.toDateTime());
    if (Value.metaType().id() == QMetaType::QDate) return FromQDate(Value.toDate());
    return Value.toDouble();
}

bool TParam::AsBoolean() const
{
    if (Value.isNull()) return false;
    return Value.toBool();
}

TParam& TParams::CreateParam(TFieldType type, const QString& name, TParamType paramType)
{
    TParam p;
    p.Name = name;
    p.DataType = type;
    p.ParamType = paramType;
    items_.push_back(p);
    return items_.back();
}

TParam* TParams::FindParam(const QString& name)
{
    for (auto& p : items_)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const
{
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name)
{
    if (TParam* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const TParam& TParams::ParamByName(const QString& name) const
{
    return const_cast<TParams*>(this)->ParamByName(name);
}
