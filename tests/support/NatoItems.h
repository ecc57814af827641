#pragma once
// The 30 items of the combo boxes the list and keyboard tests open: the
// spelling alphabet, each word starting with a letter of its own (a typed
// letter picks exactly one item), then four more to fill a list longer
// than three pages.
#include <QStringList>

inline const QStringList& NatoItems() {
    static const QStringList items = {"Alpha",  "Bravo",   "Charlie", "Delta",    "Echo",    "Foxtrot",
                                      "Golf",   "Hotel",   "India",   "Juliett",  "Kilo",    "Lima",
                                      "Mike",   "November", "Oscar",  "Papa",     "Quebec",  "Romeo",
                                      "Sierra", "Tango",   "Uniform", "Victor",   "Whiskey", "X-ray",
                                      "Yankee", "Zulu",    "One",     "Two",      "Three",   "Four"};
    return items;
}
