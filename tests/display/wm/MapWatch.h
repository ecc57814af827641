#pragma once
// Whether a window's map and unmap come and go, heard on a connection of the
// test's own (the server tells every client that asks for a window's
// structure events): a window mapped and unmapped within a few milliseconds
// is seen as surely as one that stays.
struct _XDisplay;

class TMapWatch {
public:
    explicit TMapWatch(unsigned long window);
    ~TMapWatch();
    TMapWatch(const TMapWatch&) = delete;
    TMapWatch& operator=(const TMapWatch&) = delete;
    bool Opened() const { return FDisplay != nullptr; }
    // Reads what the server has told so far into Maps and Unmaps.
    void Read();
    int Maps = 0;
    int Unmaps = 0;

private:
    _XDisplay* FDisplay = nullptr;
    unsigned long FWindow;
};
