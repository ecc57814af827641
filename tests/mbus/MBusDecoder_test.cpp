/*
 * Checks the M-Bus record decoder by feeding it hand-written record bytes and comparing what comes
 * out. Most tests are tables of cases: a Walk decodes the bytes in its constructor and owns the
 * records, then the loop compares the fields, the number of records and the walk's result with the
 * expected ones. Further tests cover the process locale, the time stamp on records, malformed
 * input and the tables of unit codes. The locale and the clock hook are shared by the process, so
 * the tests that change them keep the change within their own body.
 */
#include "mbus/MBusDecoder.h"

#include "platform/core/DateTime.h"
#include "support/ProcessLocale.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Takes ints, because values above 7Fh in a braced list of char would be a narrowing error where
// char is signed.
QByteArray Bytes(std::initializer_list<int> b)
{
    QByteArray a;
    for (int x : b)
        a.append(char(uint8_t(x)));
    return a;
}

// The records of one walk, freed with the fixture.
struct Walk {
    QList<TVariable_MBus*> List;
    TMBusWalkResult Result;
    // Decoding happens here, so whatever influences it, such as the clock hook or the locale, must
    // be in place before a Walk is declared. The records are freed even when a failed ASSERT
    // leaves the test early; a copy of a Walk would free them twice.
    Walk(const QByteArray& bytes, TMBusType mode = mtWired) { Result = Decode_Data_Records(bytes, mode, List); }
    ~Walk() { qDeleteAll(List); }
};

// A record's fields by name, as text, so one table of cases can check any of them.
std::string Field(const TVariable_MBus& v, const std::string& name)
{
    // Built once, on the first call. Numbers are written in decimal, so flags read "0" or "1" and
    // a VIF of 13h is expected as "19".
    static const std::map<std::string, std::function<QString(const TVariable_MBus&)>> f = {
        {"descdim", [](auto& v) { return v.descdim; }},
        {"DataFieldStr", [](auto& v) { return v.DataFieldStr; }},
        {"nbyte", [](auto& v) { return QString::number(v.nbyte); }},
        {"Desc_Type_Data", [](auto& v) { return v.Desc_Type_Data; }},
        {"ValueStr", [](auto& v) { return v.ValueStr; }},
        {"type_data", [](auto& v) { return QString::number(v.type_data); }},
        {"Type_Data_Vife", [](auto& v) { return QString::number(v.Type_Data_Vife); }},
        {"DIF", [](auto& v) { return v.DIF; }},
        {"DIFE", [](auto& v) { return v.DIFE; }},
        {"VIFE", [](auto& v) { return v.VIFE; }},
        {"totdati", [](auto& v) { return v.totdati; }},
        {"dato_A", [](auto& v) { return QString::number(v.dato_A); }},
        {"dato_B", [](auto& v) { return QString::number(v.dato_B); }},
        {"vifvalue", [](auto& v) { return QString::number(v.vifvalue); }},
        {"PrinVIFE", [](auto& v) { return QString::number(v.PrinVIFE); }},
        {"casovif", [](auto& v) { return QString::number(v.casovif); }},
        {"FunctionFieldStr", [](auto& v) { return v.FunctionFieldStr; }},
        {"function_fild", [](auto& v) { return QString::number(v.function_fild); }},
        {"storage", [](auto& v) { return QString::number(v.storage_number); }},
        {"tariff", [](auto& v) { return QString::number(v.tarif); }},
        {"subunit", [](auto& v) { return QString::number(v.device); }},
        {"numdife", [](auto& v) { return QString::number(v.numdife); }},
        {"dimension", [](auto& v) { return QString::number(v.dimension); }},
        {"VIF", [](auto& v) { return QString::number(v.VIF); }},
        {"VIF_ASCII", [](auto& v) { return v.VIF_ASCII; }},
        {"errata", [](auto& v) { return QString::number(v.errata); }},
        {"sterror", [](auto& v) { return v.sterror; }},
    };
    auto it = f.find(name);
    // A misspelt field name yields a text that no case expects, so the case fails instead of
    // passing unnoticed.
    if (it == f.end())
        return "<no field " + name + ">";
    return it->second(v).toStdString();
}

// Expect names just the fields a case is about; the others are not checked.
struct RecordCase {
    const char* Name;
    QByteArray Bytes;
    std::vector<std::pair<std::string, std::string>> Expect;
};

} // namespace

// Each case is exactly one record, and its expected fields show how the header bytes and the data
// combine. In the first, 04h announces a 32-bit integer, 13h means volume with exponent -3, and
// the data 10 27 00 00, low byte first, are 10000, so the value reads 10.
TEST(MBusDecoder, RecordFields)
{
    const RecordCase cases[] = {
        {"32-bit volume", Bytes({0x04, 0x13, 0x10, 0x27, 0x00, 0x00}),
         {{"descdim", "32 Bit Integer"},
          {"DataFieldStr", "32 Bit Integer"},
          {"nbyte", "4"},
          {"Desc_Type_Data", "Volume m3"},
          {"ValueStr", "10"},
          {"type_data", "2"},
          {"Type_Data_Vife", "0"},
          {"DIF", "$04"},
          {"DIFE", ""},
          {"totdati", "10270000"},
          {"dato_A", "10000"},
          {"dato_B", "0"},
          {"vifvalue", "19"},
          {"casovif", "0"},
          {"storage", "0"},
          {"tariff", "0"},
          {"subunit", "0"},
          {"FunctionFieldStr", "Istantaneous value"}}},
        {"8-digit BCD volume", Bytes({0x0C, 0x13, 0x78, 0x56, 0x34, 0x12}),
         {{"descdim", "8 digit BCD"}, {"DataFieldStr", "8 Digit BCD"}, {"ValueStr", "12345.678"}}},
        {"negative BCD flow temperature", Bytes({0x0A, 0x5A, 0x34, 0xF2}),
         {{"Desc_Type_Data", "Flow Temperature °C"}, {"ValueStr", "-23.4"}, {"type_data", "12"}}},
        {"two DIFEs: storage, tariff", Bytes({0x84, 0x81, 0x10, 0x13, 0x01, 0x00, 0x00, 0x00}),
         {{"storage", "2"}, {"tariff", "4"}, {"subunit", "0"}, {"DIFE", "$81 $10 "}, {"numdife", "2"}}},
        {"DIFE unit bit", Bytes({0x84, 0x40, 0x13, 0x01, 0x00, 0x00, 0x00}), {{"subunit", "1"}, {"storage", "0"}}},
        {"DIF storage bit", Bytes({0x44, 0x13, 0x01, 0x00, 0x00, 0x00}), {{"storage", "1"}}},
        {"DIFE storage shifted past the DIF bit", Bytes({0xC4, 0x01, 0x13, 0x01, 0x00, 0x00, 0x00}),
         {{"storage", "3"}}},
        {"maximum value", Bytes({0x14, 0x13, 0x01, 0x00, 0x00, 0x00}),
         {{"function_fild", "1"}, {"FunctionFieldStr", "Maximum value"}}},
        {"value during error state", Bytes({0x31, 0x13, 0x01}), {{"FunctionFieldStr", "Value during error state"}}},
        {"FDh table: error flags", Bytes({0x01, 0xFD, 0x17, 0x05}),
         {{"Desc_Type_Data", "Error Flag (Binary)"},
          {"type_data", "19"},
          {"Type_Data_Vife", "18"},
          {"casovif", "1"},
          {"vifvalue", "23"},
          {"ValueStr", "5"}}},
        {"FDh table with exponent: volts", Bytes({0x02, 0xFD, 0x48, 0xE8, 0x03}),
         {{"Desc_Type_Data", "Electric Units Volts"}, {"Type_Data_Vife", "38"}, {"ValueStr", "100"}}},
        {"FDh reserved", Bytes({0x01, 0xFD, 0x23, 0x01}), {{"Desc_Type_Data", "Reserved"}, {"Type_Data_Vife", "0"}}},
        {"FBh table: energy MWh", Bytes({0x02, 0xFB, 0x01, 0x0C, 0x00}),
         {{"Desc_Type_Data", "Energy MWh"}, {"Type_Data_Vife", "51"}, {"casovif", "2"}, {"ValueStr", "12"}}},
        {"FBh table, then a combinable VIFE", Bytes({0x01, 0xFB, 0x8D, 0x3B, 0x07}),
         {{"Desc_Type_Data", "Energy MCal - Accumulation Only if Positive Contributions (Forward Flow Contribution)"},
          {"Type_Data_Vife", "139"},
          {"ValueStr", "7"},
          {"VIFE", "$8D $3B "}}},
        {"combinable VIFE after the primary VIF", Bytes({0x04, 0x93, 0x3B, 0x10, 0x27, 0x00, 0x00}),
         {{"Desc_Type_Data",
           "Volume m3 - Accumulation Only if Positive Contributions (Forward Flow Contribution)"},
          {"Type_Data_Vife", "95"},
          {"ValueStr", "10"},
          {"PrinVIFE", "59"}}},
        {"two combinable VIFEs, the first code wins", Bytes({0x01, 0x93, 0xA0, 0x15, 0x00}),
         {{"Desc_Type_Data", "Volume m3 - Per Second - No Data Available (Undefined Value)"},
          {"Type_Data_Vife", "70"}}},
        {"duration VIFE", Bytes({0x01, 0xA2, 0x52, 0x01}),
         {{"Desc_Type_Data", "On Time Hours - Duration 02 of First Lower Limit Exceed"}, {"Type_Data_Vife", "100"}}},
        {"correction factor VIFEs", Bytes({0x01, 0x93, 0xF3, 0x79, 0x01}),
         {{"Desc_Type_Data",
           "Volume m3 - Moltiplicative Correction Factor: 10^(-3) - Additive Correction Constant: 10^(-2) * Unit of VIF"},
          {"Type_Data_Vife", "103"},
          {"ValueStr", "0.001"}}},
        {"phase after 7Ch", Bytes({0x01, 0xA8, 0xFC, 0x02, 0x01}),
         {{"Desc_Type_Data", "Power W - At Phase L2"}, {"Type_Data_Vife", "0"}}},
        {"reserved VIFE", Bytes({0x01, 0x93, 0x08, 0x01}), {{"Desc_Type_Data", "Volume m3 - Reserved"}}},
        {"type G date", Bytes({0x02, 0x6C, 0x21, 0x13}),
         {{"Desc_Type_Data", "Time Point Date (Type G)"}, {"ValueStr", "01/03/09"}, {"type_data", "20"}}},
        {"type F date and time", Bytes({0x04, 0x6D, 0x1E, 0x0C, 0x21, 0x13}),
         {{"Desc_Type_Data", "Time Point Date and Time (Type F)"}, {"ValueStr", "01/03/09 12:30"}}},
        {"type J time", Bytes({0x03, 0x6D, 0x05, 0x1E, 0x0C}),
         {{"Desc_Type_Data", "Time Point Extended Time Point (Type J)"}, {"ValueStr", "12:30:05"}}},
        {"type I date and time", Bytes({0x06, 0x6D, 0x05, 0x1E, 0x4C, 0x21, 0x13, 0x00}),
         {{"Desc_Type_Data", "Time Point Extended Date and Time Point (Type I)"},
          {"ValueStr", "Tuesday 01/03/09 12:30:05"}}},
        {"time point with another data field", Bytes({0x01, 0x6C, 0x07}),
         {{"Desc_Type_Data", ""}, {"ValueStr", "7"}, {"type_data", "20"}}},
        {"date VIFE gives a type G date", Bytes({0x02, 0xA2, 0x6A, 0x21, 0x13}),
         {{"ValueStr", "01/03/09"},
          {"Type_Data_Vife", "102"},
          {"Desc_Type_Data", "On Time Hours - Date(/Time) of Begin of First"}}},
        {"date VIFE with another data field shows the value", Bytes({0x01, 0xA2, 0x6A, 0x21}),
         {{"ValueStr", "33"}}},
        {"variable-length positive BCD", Bytes({0x0D, 0x78, 0xC2, 0x34, 0x12}),
         {{"type_data", "23"},
          {"ValueStr", "1234"},
          {"descdim", "Variable length: Positive BCD number with 2 *2 digits"},
          {"DataFieldStr", "Variable Length - Positive BCD Number with 4 digits"},
          {"nbyte", "2"}}},
        {"variable-length negative BCD", Bytes({0x0D, 0x78, 0xD2, 0x34, 0x12}),
         {{"ValueStr", "-1234"}, {"descdim", "Variable length: Negative BCD number with 2 *2 digits"}}},
        {"variable-length ASCII", Bytes({0x0D, 0x79, 0x03, 0x41, 0x42, 0x43}),
         {{"descdim", "Variable length: ASCII string with 3 characters"},
          {"DataFieldStr", "Variable Length - ASCII String with 3characters"},
          {"ValueStr", "0"},
          {"totdati", "414243"}}},
        {"variable-length reserved is kept with its error", Bytes({0x0D, 0x13, 0xFB}),
         {{"descdim", "Variable length: Reserved"},
          {"DataFieldStr", "Variable Length - Reserved"},
          {"nbyte", "0"},
          {"errata", "1"},
          {"sterror", "Non analizabile"}}},
        {"plain-text unit", Bytes({0x01, 0x7C, 0x03, 0x68, 0x2F, 0x6D, 0x05}),
         {{"casovif", "101"}, {"VIF_ASCII", "m/h"}, {"type_data", "21"}, {"ValueStr", "\x05"}}},
        {"manufacturer-specific VIF", Bytes({0x01, 0xFF, 0x01, 0x09}),
         {{"casovif", "100"}, {"Desc_Type_Data", "Manufacturer Specific"}, {"type_data", "65535"}}},
        {"64-bit maximum", Bytes({0x07, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
         {{"ValueStr", "9.22337203685478E18"}, {"dato_A", "-1"}, {"dato_B", "2147483647"}}},
        {"24-bit sign", Bytes({0x03, 0x2B, 0xFF, 0xFF, 0xFF}), {{"ValueStr", "-1"}}},
        {"48-bit sign", Bytes({0x06, 0x2B, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {{"ValueStr", "-2"}}},
        {"32-bit real", Bytes({0x05, 0x2E, 0x00, 0x00, 0xC0, 0x3F}),
         {{"descdim", "32 Bit real"}, {"DataFieldStr", "32 Bit Real"}, {"ValueStr", "1500"}}},
        {"no data", Bytes({0x00, 0x13}), {{"descdim", "No data"}, {"nbyte", "0"}, {"ValueStr", "0"}}},
        {"12-digit BCD", Bytes({0x0E, 0x03, 0x01, 0x00, 0x00, 0x00, 0x00, 0x90}), {{"ValueStr", "900000000001"}}},
        {"7Bh without extension bit", Bytes({0x01, 0x7B, 0x05}),
         {{"type_data", "19"}, {"casovif", "0"}, {"vifvalue", "-1"}, {"Desc_Type_Data", ""}}},
    };
    // Some less obvious rows: BCD 34 F2 has Fh as its sign digit, so it is -234, with exponent -1
    // giving -23.4. A leading 9, as in the 12-digit case, is an ordinary digit. Length byte C2h
    // means two BCD bytes, D2h the same with a minus. Plain-text units come last character first,
    // so 68 2F 6D reads "m/h". With the correction factor VIFEs the value 0.001 shows the VIF's
    // exponent -3 alone; the factor appears in the description.
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Walk w(c.Bytes);
        // Must be an ASSERT, since List[0] below needs a record. A failure here leaves the whole
        // test, so the remaining cases do not run.
        ASSERT_EQ(w.List.size(), 1);
        EXPECT_FALSE(w.Result.Stopped) << w.Result.Stop_Reason.toStdString();
        for (const auto& [field, value] : c.Expect)
            EXPECT_EQ(Field(*w.List[0], field), value) << field;
    }
}

// A record's value reads the same whatever the C library's locale is (the
// toolkit takes it from the environment), on screen and in the scan report.
class MBusDecoderUnderLocale : public ::testing::TestWithParam<const char*> {};

// Runs once per locale. In one with a decimal comma, a conversion that follows the C library would
// write 65,3 where 65.3 is expected.
TEST_P(MBusDecoderUnderLocale, ValuesAreWrittenWithAFullStop)
{
    // Declared ahead of the walks, so it is alive for all decoding and comparing in this test.
    TProcessLocale locale(GetParam());
    // A machine without the locale skips the case rather than failing it, so a passing run does
    // not prove that every locale was tried.
    if (!locale.Available())
        GTEST_SKIP() << "locale " << GetParam() << " is not installed on this machine";
    // One case per way of forming a value. A8 5E BC 00 is 12345000 with exponent 0, so it would
    // also show a thousands separator; 8D 02 is 653 with exponent -1; the real 00 50 9A 44 is
    // 1234.5 with exponent -3; the BCD digits 12345678 get exponent -3.
    const struct { const char* Name; QByteArray Bytes; const char* Value; } cases[] = {
        {"32-bit energy in Wh", Bytes({0x04, 0x03, 0xA8, 0x5E, 0xBC, 0x00}), "12345000"},
        {"16-bit flow temperature in 0.1 C", Bytes({0x02, 0x5A, 0x8D, 0x02}), "65.3"},
        {"32-bit real volume in l", Bytes({0x05, 0x13, 0x00, 0x50, 0x9A, 0x44}), "1.2345"},
        {"8-digit BCD volume", Bytes({0x0C, 0x13, 0x78, 0x56, 0x34, 0x12}), "12345.678"},
    };
    for (const auto& c : cases) {
        Walk w(c.Bytes);
        ASSERT_EQ(w.List.size(), 1) << c.Name;
        EXPECT_EQ(w.List[0]->ValueStr.toStdString(), c.Value) << c.Name;
    }
}

// Makes one test for each entry of the list, with the name taken from the generator given last.
INSTANTIATE_TEST_SUITE_P(Locales, MBusDecoderUnderLocale, ::testing::ValuesIn(Number_Test_Locales),
                         Locale_Test_Name);

// Fixes the clock to a known moment and expects both records to carry it as text, day before
// month. The second record shows that the stamp is not limited to the first one of a walk.
TEST(MBusDecoder, RecordsTakeTheMomentOfDecoding)
{
    SetNowHook([] { return EncodeDate(2026, 12, 10) + EncodeTime(15, 4, 5, 0); });
    Walk w(Bytes({0x01, 0x13, 0x01, 0x01, 0x13, 0x02}));
    // Taken away before the first ASSERT: if that failed with the hook still set, later tests in
    // the process would run with the fixed time.
    SetNowHook(nullptr);
    ASSERT_EQ(w.List.size(), 2);
    for (TVariable_MBus* v : w.List) {
        EXPECT_EQ(v->datagiorno, QStringLiteral("10/12/2026"));
        EXPECT_EQ(v->tempo, QStringLiteral("15:04:05"));
        EXPECT_TRUE(v->Real_Wireless_Var);
        EXPECT_TRUE(v->Enable);
    }
}

// Covers what ends a walk and how it is reported. Complete and Stopped are independent: only 1Fh,
// which announces more records in a further answer, makes Complete false, while a record that
// cannot be decoded sets Stopped and a reason but leaves Complete true.
TEST(MBusDecoder, WalkEndings)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
        TMBusType Mode;
        bool Complete;
        int Kept;
        int Placeholders;
        bool Stopped;
        const char* Reason;
    };
    // A good record of three bytes: an 8-bit integer, volume, value 5. What is appended to it
    // therefore begins at offset 3, the offset named in the "any VIF" reason.
    const QByteArray rec = Bytes({0x01, 0x13, 0x05});
    // The filler byte 2Fh depends on the mode: in a wired walk it ends the walk, so one record is
    // kept; in a wireless walk each one becomes a placeholder, so 2F, record, 2F, 2F keeps four
    // entries, three of them placeholders. 8Fh has the extension bit set: its DIFE 00 and VIF 13
    // are passed over without a record, and the walk goes on to the good one. Where a second good
    // record follows the bad one, Kept = 1 proves that the walk did not resume.
    const Case cases[] = {
        {"1Fh: more records follow", rec + Bytes({0x1F, 0x01, 0x02}), mtWired, false, 1, 0, false, ""},
        {"0Fh alone", Bytes({0x0F}), mtWired, true, 0, 0, false, ""},
        {"0Fh ends the walk", rec + Bytes({0x0F, 0x01, 0x13, 0x05}), mtWired, true, 1, 0, false, ""},
        {"2Fh in a wired walk", rec + Bytes({0x2F, 0x2F}), mtWired, true, 1, 0, false, ""},
        {"2Fh in a wireless walk", Bytes({0x2F}) + rec + Bytes({0x2F, 0x2F}), mtWireless, true, 4, 3, false, ""},
        {"3Fh", rec + Bytes({0x3F, 0x13, 0x05}) + rec, mtWired, true, 1, 0, true,
         "Errore tipo di dati non analizzabili"},
        {"7Fh", Bytes({0x7F}), mtWired, true, 0, 0, true, "Errore tipo di dati non analizzabili"},
        {"data field 8", rec + Bytes({0x08, 0x13}) + rec, mtWired, true, 1, 0, true, "Non analizabile"},
        {"8Fh goes on after its header", Bytes({0x8F, 0x00, 0x13}) + rec, mtWired, true, 1, 0, false, ""},
        {"any VIF", rec + Bytes({0x01, 0x7E, 0x05}) + rec, mtWired, true, 1, 0, true,
         "The data record at offset 3 asks for any VIF"},
        {"empty", QByteArray(), mtWired, true, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Walk w(c.Bytes, c.Mode);
        EXPECT_EQ(w.Result.Complete, c.Complete);
        EXPECT_EQ(w.List.size(), c.Kept);
        // Kept must agree with the list's length, placeholders included.
        EXPECT_EQ(w.Result.Kept, c.Kept);
        // Real_Wireless_Var tells the two apart: true on a decoded record, false on a placeholder.
        int placeholders = 0;
        for (TVariable_MBus* v : w.List)
            placeholders += v->Real_Wireless_Var ? 0 : 1;
        EXPECT_EQ(placeholders, c.Placeholders);
        EXPECT_EQ(w.Result.Stopped, c.Stopped);
        // Compared in every case, so a walk that ends normally must also leave the reason empty.
        EXPECT_EQ(w.Result.Stop_Reason.toStdString(), c.Reason);
    }
}

// A filler byte still yields an entry with its DIF and data field text, so a reader of the list
// has to test Real_Wireless_Var before using an entry's value.
TEST(MBusDecoder, WirelessPlaceholderKeepsOnlyTheHeaderFields)
{
    Walk w(Bytes({0x2F}), mtWireless);
    ASSERT_EQ(w.List.size(), 1);
    EXPECT_FALSE(w.List[0]->Real_Wireless_Var);
    EXPECT_EQ(w.List[0]->DIF, QStringLiteral("$2F"));
    EXPECT_EQ(w.List[0]->DataFieldStr, QStringLiteral("Special Function"));
}

// Malformed records end the walk at their own offset; records before them
// stay, and nothing past the bytes is read (the walk runs under ASan in the
// sanitizer build).
TEST(MBusDecoder, MalformedRecordsEndTheWalk)
{
    // Apart from its length this record is well formed: the closing 00 ends the chain and a VIF
    // and four data bytes follow. Only the limit on DIFEs can reject it, not a lack of bytes.
    QByteArray elevenDifes = Bytes({0x84});
    for (int i = 0; i < 11; ++i)
        elevenDifes.append(char(0x80));
    elevenDifes += Bytes({0x00, 0x13, 0x01, 0x00, 0x00, 0x00});
    // Built the same way: 20h closes the chain and one data byte follows, so the limit on VIFEs is
    // the only thing broken.
    QByteArray elevenVifes = Bytes({0x01, 0x93});
    for (int i = 0; i < 11; ++i)
        elevenVifes.append(char(0xA0));
    elevenVifes += Bytes({0x20, 0x01});
    // All 200 characters and the data byte are present, so the refusal comes from the limit of 192
    // and not from the end of the data.
    QByteArray longText = Bytes({0x01, 0x7C, 200});
    longText += QByteArray(200, 'a');
    longText += Bytes({0x01});

    struct Case {
        const char* Name;
        QByteArray Bytes;
        const char* Reason;
    };
    // Stands first in each case to show that a record decoded before the fault survives, and it
    // puts the faulty one at offset 3.
    const QByteArray rec = Bytes({0x01, 0x13, 0x05});
    // The first three cases break a limit; the others are cut off at successive places: within the
    // unit text, the value, after the DIF, after a VIF with its extension bit, before the length
    // byte, and within variable-length data. In 01 7C 05 41 the unit claims five characters and
    // one is left.
    const Case cases[] = {
        {"eleven DIFEs", rec + elevenDifes, "has more than ten DIFEs"},
        {"eleven VIFEs", rec + elevenVifes, "has more than ten VIFEs"},
        {"plain-text unit of 200", rec + longText, "has a plain-text unit longer than 192 characters"},
        {"plain text past the end", rec + Bytes({0x01, 0x7C, 0x05, 0x41}), "runs past the end of the data"},
        {"32-bit value with two bytes left", rec + Bytes({0x04, 0x13, 0x01, 0x02}), "runs past the end of the data"},
        {"lone DIF with extension bit", rec + Bytes({0x84}), "runs past the end of the data"},
        {"DIF without VIF", rec + Bytes({0x04}), "runs past the end of the data"},
        {"VIFE cut off", rec + Bytes({0x04, 0x93}), "runs past the end of the data"},
        {"LVAR cut off", rec + Bytes({0x0D, 0x13}), "runs past the end of the data"},
        {"variable length past the end", rec + Bytes({0x0D, 0x13, 0x10, 0x41}), "runs past the end of the data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A copy of exactly the bytes, so a read past them is a heap overflow.
        std::unique_ptr<char[]> exact(new char[size_t(c.Bytes.size())]);
        // A QByteArray keeps a zero byte behind its data, so reading one byte too far in it would
        // go unnoticed; this array ends with the last byte of the case.
        std::memcpy(exact.get(), c.Bytes.constData(), size_t(c.Bytes.size()));
        QList<TVariable_MBus*> list;
        // The view does not own the bytes, so `exact` has to outlive the call.
        const TMBusWalkResult r = Decode_Data_Records(QByteArrayView(exact.get(), c.Bytes.size()), mtWired, list);
        // The checks here are EXPECTs so that the loop body always gets to qDeleteAll below; this
        // list has no Walk to free it.
        EXPECT_EQ(list.size(), 1);
        EXPECT_TRUE(r.Stopped);
        EXPECT_EQ(r.Stop_Offset, 3);
        EXPECT_EQ(r.Stop_Reason.toStdString(), std::string("The data record at offset 3 ") + c.Reason);
        qDeleteAll(list);
    }
}

// The counterpart to the limits above: exactly ten DIFEs and ten VIFEs are accepted. Nine bytes
// with the extension bit and one without make up each chain.
TEST(MBusDecoder, TenExtensionsAreStillARecord)
{
    QByteArray b = Bytes({0x84});
    for (int i = 0; i < 9; ++i)
        b.append(char(0x80));
    b += Bytes({0x01, 0x93});
    for (int i = 0; i < 9; ++i)
        b.append(char(0xA0));
    b += Bytes({0x20, 0x01, 0x00, 0x00, 0x00});
    Walk w(b);
    ASSERT_EQ(w.List.size(), 1);
    EXPECT_EQ(w.List[0]->numdife, 10);
    // The tenth DIFE holds a 1, and its four storage bits start at 1 + 4 * 9 = 37. The 1 is
    // widened first, because shifting a 32-bit int that far is undefined.
    EXPECT_EQ(w.List[0]->storage_number, int64_t(1) << 37);
    // Each VIFE adds its own text, repeated ones too, so the count shows that all ten were read.
    EXPECT_EQ(w.List[0]->Desc_Type_Data.count(QStringLiteral(" - Per Second")), 10);
}

TEST(MBusDecoder, ParseDataRecordsTakesTheBytesUpToLast)
{
    // A wired answer: the engine passes the bytes of the records only.
    const QByteArray bytes = Bytes({0x01, 0x13, 0x05, 0x01, 0x13, 0x06, 0x16});
    QList<TVariable_MBus*> list;
    // The second argument is the index of the last byte to use, itself included: 2 covers the
    // first three bytes, which is one record.
    EXPECT_TRUE(Parse_Data_Records(list, 2, bytes, mtWired));
    EXPECT_EQ(list.size(), 1);
    // An index past the end is limited to the bytes there are. The two records are appended to the
    // one already in the list, hence three. left(6) drops the 16h that closes the frame, which is
    // not record data.
    EXPECT_TRUE(Parse_Data_Records(list, 100, bytes.left(6), mtWired));
    EXPECT_EQ(list.size(), 3);
    // A last index of -1 means no record bytes: the list stays as it was and the result is still
    // true.
    EXPECT_TRUE(Parse_Data_Records(list, -1, bytes, mtWired));
    EXPECT_EQ(list.size(), 3);
    // False tells the caller that more records follow in another answer, as 1Fh announces.
    EXPECT_FALSE(Parse_Data_Records(list, 0, Bytes({0x1F}), mtWired));
    // Frees the records of all the calls together, since the list gathered them.
    qDeleteAll(list);
}

// Looks up single codes without a walk, reserved ones included, which must give an answer as well.
TEST(MBusDecoder, TablesAnswerEveryByte)
{
    // The low three bits of a volume VIF minus 6 give the exponent: 13h has 3, so -3.
    EXPECT_EQ(Primary_Vif(0x13).Exponent, -3);
    // The extension bit is ignored in the lookup, so 93h reads as 13h.
    EXPECT_EQ(Primary_Vif(0x93).Text, QStringLiteral("Volume m3"));
    EXPECT_EQ(Primary_Vif(0x6F).Code, MBus_No_Type);
    // For FDh codes 50h to 5Fh the exponent is the low nibble minus 12: 15 - 12 = 3.
    EXPECT_EQ(Vif_Table_FD(0x5F).Exponent, 3);
    EXPECT_EQ(Vif_Table_FB(0x11).Exponent, 3);
    EXPECT_EQ(Vif_Table_FB(0x40).Text, QStringLiteral("Reserved"));
    // A reserved code in this table has code 0, unlike the unused primary VIF above, which gives
    // MBus_No_Type.
    EXPECT_EQ(Vif_Table_FB(0x40).Code, 0);
    EXPECT_EQ(Combinable_Vife(0x44).Text, QStringLiteral(" - Reserved"));
    // 5Fh splits into bits: upper limit, last occurrence, and 3 for the duration's unit.
    EXPECT_EQ(Combinable_Vife(0x5F).Text, QStringLiteral(" - Duration 03 of Last Upper Limit Exceed"));
    EXPECT_EQ(Combinable_Vife(0x77).Text, QStringLiteral(" - Moltiplicative Correction Factor: 10^(1)"));
    // After FDh the VIFE decides the exponent: 40h is volts with low nibble 0, so 0 - 9 = -9. For
    // a primary VIF such as 2Bh the VIF itself does: 3 - 3 = 0.
    EXPECT_EQ(Value_Exponent(0xFD, 0x40), -9);
    EXPECT_EQ(Value_Exponent(0x2B, 0), 0);
}
