#pragma once
// The program's forms of models 9 and 10 that are larger than a small screen,
// each made as the program makes it, for the tests that show them on one.
#include "app/UParGen.h"
#include "editors/UKNXAccess.h"
#include "editors/UReceiveJ1939.h"
#include "editors/UTransmitJ1939.h"
#include "mbus/UInsertKeyWireless.h"
#include "mbus/UMeter_Bus.h"
#include "mbus/UModbusStartAdd_SD.h"
#include "mbus/UScanDecode.h"
#include "mbus/UScanModbusStart.h"
#include "platform/core/Files.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace LargeForms {

template <class T> TCustomForm* Made(TCustomForm* owner)
{
    auto* f = new T(owner);
    f->AfterConstruction();
    return f;
}

// The windows the scan window opens on its own, made before it.
struct TScanWindowsOwn {
    std::unique_ptr<TCustomForm> Key{Made<TFInsertKeyWireless>(nullptr)};
    std::unique_ptr<TCustomForm> Start{Made<TFScanModbusStart>(nullptr)};
    std::unique_ptr<TCustomForm> PerNode{Made<TFModbusStartAdd_SD>(nullptr)};
};

struct TLargeForm {
    const char* Name;
    int Model;  // the model code it is shown under
    std::function<TCustomForm*()> Make;
};

// Each made over `owner`; the scan window reads the M-Bus file `mbusFile`.
inline std::vector<TLargeForm> OfModels9And10(TCustomForm* owner, const QString& mbusFile)
{
    return {
        {"KNX editor", 9, [owner] { return Made<TFKNXAccess>(owner); }},
        {"J1939 receive frames", 9, [owner] { return Made<TFReceiveJ1939>(owner); }},
        {"J1939 send frames", 9, [owner] { return Made<TFTransmitJ1939>(owner); }},
        {"Set Communication", 9, [owner] { return Made<TFParGen>(owner); }},
        {"Set Communication", 10, [owner] { return Made<TFParGen>(owner); }},
        {"M-Bus network", 10, [owner] { return Made<TFMeter_Bus>(owner); }},
        {"Scan & Decode", 10,
         [owner, mbusFile] {
             auto* w = static_cast<TFScanDecode*>(Made<TFScanDecode>(owner));
             w->XML_Code_Dev = 15;
             w->Form_Type = 1;
             w->FileName_MBus = mbusFile;
             return static_cast<TCustomForm*>(w);
         }},
    };
}

}  // namespace LargeForms
