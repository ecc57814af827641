#pragma once
// A queue's PPD as the print client has it: the scheduler's file where this
// user may read it, else a copy the scheduler sends over the bounded
// connection, kept up to kPpdCap bytes and taken only when it came whole;
// and the copies one print has asked for, each fetched once.
#include <QByteArray>
#include <QString>

#include <cups/ppd.h>

#include <map>
#include <memory>

namespace PrintClient {

class TCupsLink;

// A PPD opened, closed when it goes.
struct TPpdClose {
    void operator()(ppd_file_t* Ppd) const;
};
using TPpdFile = std::unique_ptr<ppd_file_t, TPpdClose>;

// What asking for a queue's PPD came to: the PPD, had whole; none, as the
// scheduler says (a raw queue: "not found", Failure empty); or nothing to
// tell by (Failure: why: a copy cut short, an answer that is no PPD or
// not the PPD, a silence).
struct TPpdCopy {
    TPpdFile Ppd;
    QString Failure;
};

// The PPDs asked for since the print system was last asked afresh, by
// queue: each is fetched once for a print, however many questions need it
// (a class's paper from its first member, every member's for the class's
// PageSize). What a silence left unanswered is not kept.
class TPpdCopies {
public:
    const TPpdCopy& Of(TCupsLink& Link, const QByteArray& Queue);
    void Clear();

private:
    std::map<QByteArray, TPpdCopy> FCopies;
    TPpdCopy FUnkept;
};
} // namespace PrintClient
