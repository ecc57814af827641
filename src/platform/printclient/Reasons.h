#pragma once
// How the print client words what the print system did not do: a request
// it refused, in its own words or, refused with an HTTP status instead of
// an answer ("Unauthorized", "Forbidden"), as that answer and what was
// asked, at every step; a connection it did not take; an answer that never
// came.
#include <QString>

#include <cups/cups.h>

namespace PrintClient {

class TCupsLink;

// A number of seconds as the reasons write it.
QString Seconds(double S);

// The print system's own words for the last failure, as the client keeps
// them (its status message), at most kMostWords characters: IPP lets a
// status message be 255 octets, and a server that sends more is cut there,
// with an ellipsis (never within a character of two UTF-16 units).
QString LastWords();

// The client's reason for the last failure. A request that got no answer
// at all leaves the last status the client knew, a success ("Success",
// "successful-ok"): that is no reason.
QString CupsReason();

// The C library's words for an error number.
QString ErrnoText(int Error);

// What the print system answered when it refused a request, in its words
// or, for an HTTP status of failure, in the client's words for the status
// ("Unauthorized", "Forbidden"; its number when the client has none), and
// when (Asked: "asked for the list of printers"; empty: not told).
QString Answered(const QString& Words, const QString& Asked);
QString Answered(http_status_t Status, const QString& Asked);

// Why no connection to the print system can be made, the client's own
// attempt having taken Elapsed of the Wait it was given. An attempt that
// waited it out was not taken within it, which is said without trying
// again. Of one that ended sooner the client tells nothing useful ("Host
// is down" whatever happened): the server's addresses are tried once more,
// within what is left of the wait, to learn what they answer. Error: the
// last address's error (ECONNREFUSED, ENOENT: nobody listens there).
QString NoConnection(double WaitSeconds, double ElapsedSeconds, int& Error);

// Why a request over the link got no answer: the link's reason when the
// exchange ended (a silence, the deadline) or the print system refused the
// request, else how the connection ended.
QString NoAnswer(const TCupsLink& Link);
} // namespace PrintClient
