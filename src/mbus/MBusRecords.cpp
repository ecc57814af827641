/*
 * Defines the two process-wide device lists, frees devices and their records, keeps a wireless
 * meter's ticks from telegram to telegram, and converts header fields to texts and numbers.
 * Choose_Meter and Choose_Record store a choice and apply it to the current records at once.
 * Take_Choices lays the stored choices over new records, so it has to run after List_Var is
 * refilled. The device methods take no lock themselves; the lock belongs to the list that holds
 * the device.
 */
#include "mbus/MBusRecords.h"

#include <algorithm>
#include <iterator>

TMBusSlaveList<TSlave_MBus> List_Slaves_MBus;
TMBusSlaveList<TSlave_wMBus> List_Slaves_wMBus;

namespace {

// Emptying the list after the deletes makes a second call harmless. Destry depends on that,
// because its delete runs the destructor, which calls this again.
void freeRecords(QList<TVariable_MBus*>& list)
{
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        delete list[i];
    list.clear();
}

// Medium texts by code 0..25; codes past the table are "Other".
const char* const Medium_Texts[] = {
    "Other",                       // 0
    "Oil",                         // 1
    "Electricity",                 // 2
    "Gas",                         // 3
    "Heat (outlet)",               // 4
    "Steam",                       // 5
    "Hot Water",                   // 6
    "Water",                       // 7
    "Heat Cost Allocator.",        // 8
    "Compressed Air",              // 9
    "Cooling load meter (outlet)", // 10
    "Cooling load meter (inlet)",  // 11
    "Heat (inlet) ",               // 12
    "Heat/Cooling load meter",     // 13
    "Bus/System",                  // 14
    "Unknown Medium",              // 15
    "Other",                       // 16
    "Other",                       // 17
    "Other",                       // 18
    "Other",                       // 19
    "Other",                       // 20
    "Other",                       // 21
    "Cold Water",                  // 22
    "Dual Water",                  // 23
    "Pressure",                    // 24
    "A/D Converter",               // 25
};
static_assert(std::size(Medium_Texts) == 26);

} // namespace

TSlave_MBus::~TSlave_MBus()
{
    freeRecords(List_Var);
}

void TSlave_MBus::Destry()
{
    freeRecords(List_Var);
    // The device must come from new, and no member may be touched after this line.
    delete this;
}

TSlave_wMBus::~TSlave_wMBus()
{
    freeRecords(List_Var);
}

void TSlave_wMBus::Cancel_Var()
{
    freeRecords(List_Var);
}

void TSlave_wMBus::Destry()
{
    Cancel_Var();
    delete this;
}

QList<TRecordKey> TSlave_wMBus::Record_Keys() const
{
    QList<TRecordKey> keys;
    keys.reserve(List_Var.size());
    for (const TVariable_MBus* v : List_Var) {
        TRecordKey key{v->DIF, v->DIFE, v->VIF, v->VIFE, 0};
        // Compares the header fields but not Place, so three records with the same header get
        // Place 0, 1 and 2.
        for (const TRecordKey& before : std::as_const(keys))
            if (before.DIF == key.DIF && before.DIFE == key.DIFE && before.VIF == key.VIF && before.VIFE == key.VIFE)
                ++key.Place;
        keys.append(key);
    }
    return keys;
}

// Index must be within List_Var. Each call builds the whole key list, so a loop should call
// Record_Keys once, as Take_Choices does.
TRecordKey TSlave_wMBus::Record_Key(int Index) const
{
    return Record_Keys().at(Index);
}

// The pointer leads into Record_Choices and is good only until that list is appended to or
// cleared.
TRecordChoice* TSlave_wMBus::Choice_For(const TRecordKey& key)
{
    for (TRecordChoice& c : Record_Choices)
        if (c.Key == key)
            return &c;
    return nullptr;
}

void TSlave_wMBus::Choose_Meter(bool enable)
{
    Meter_Choice = enable;
    // Dropping the single choices lets a record heard later fall back to Meter_Choice.
    Record_Choices.clear();
    for (TVariable_MBus* v : List_Var)
        v->Enable = enable;
    Enable = enable;
}

void TSlave_wMBus::Choose_Record(const TRecordKey& key, bool enable)
{
    if (TRecordChoice* chosen = Choice_For(key))
        chosen->Enable = enable;
    else
        Record_Choices.append({key, enable});
    // Record_Keys gives one key per record in list order, so a key's index is also the record's.
    // The choice is already stored when the current telegram lacks the record.
    const int i = int(Record_Keys().indexOf(key));
    if (i < 0)
        return;
    List_Var[i]->Enable = enable;
    Enable = Any_Record_Ticked();
    // Every record now ticked, or none: the meter's box shows what a click
    // on it would have made, and it is taken as that choice.
    if (std::all_of(List_Var.cbegin(), List_Var.cend(), [&](const TVariable_MBus* v) { return v->Enable == enable; }))
        Meter_Choice = enable;
}

void TSlave_wMBus::Take_Choices()
{
    const QList<TRecordKey> keys = Record_Keys();
    for (int i = 0; i < List_Var.size(); ++i) {
        const TRecordChoice* chosen = Choice_For(keys[i]);
        List_Var[i]->Enable = chosen ? chosen->Enable : Meter_Choice;
    }
    // With no records (an unreadable telegram) the box stays as it was.
    if (!List_Var.isEmpty())
        Enable = Any_Record_Ticked();
}

bool TSlave_wMBus::Any_Record_Ticked() const
{
    return std::any_of(List_Var.cbegin(), List_Var.cend(), [](const TVariable_MBus* v) { return v->Enable; });
}

QString Medium_Text(int code)
{
    if (code < 0 || code >= int(std::size(Medium_Texts)))
        return QStringLiteral("Other");
    return QString::fromLatin1(Medium_Texts[code]);
}

QString Manufacturer_Letter(int code)
{
    return code >= 'A' && code <= 'Z' ? QString(QChar(code)) : QStringLiteral("?");
}

// Field 0443h holds 1, 2 and 3 and gives "ABC"; a part of 0 or above 26 gives "?".
QString Manufacturer_Text(uint16_t field)
{
    return Manufacturer_Letter(64 + ((field >> 10) & 0x1F)) + Manufacturer_Letter(64 + ((field >> 5) & 0x1F)) +
           Manufacturer_Letter(64 + (field & 0x1F));
}

int64_t Power_Of_Ten(int n)
{
    uint64_t v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return int64_t(v);
}

int64_t Bcd_Value(const uint8_t* data, int n)
{
    // Unsigned sums: nibbles above 9 on a long run must not overflow into
    // undefined behaviour; the digits of a real BCD value never come near it.
    uint64_t sum = 0;
    uint64_t weight = 1;
    for (int i = 0; i < n; ++i) {
        const uint8_t b = data[i];
        sum += (b & 0x0F) * weight;
        weight *= 10;
        // The low nibble is already added here, so it still counts as a digit: bytes 34h 12h give
        // 1234, and 34h F2h give -234.
        if (i == n - 1 && (b >> 4) == 0x0F)
            return int64_t(uint64_t(0) - sum);
        sum += (b >> 4) * weight;
        weight *= 10;
    }
    return int64_t(sum);
}

QString Two_Digits(int value)
{
    const QString s = QString::number(value);
    return s.size() == 1 ? QLatin1Char('0') + s : s;
}
