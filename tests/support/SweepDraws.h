#pragma once
// What the random-use sweeps draw: texts from empty to hundreds of
// characters in several scripts, fonts and sizes.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace KalTest {

class TSweepRandom {
public:
    explicit TSweepRandom(std::uint64_t seed) : FGen(seed * 0x9E3779B97F4A7C15ull + 17) {}
    // 0 .. n-1 (0 when n <= 0).
    int Below(int n) { return n <= 0 ? 0 : int(FGen() % std::uint64_t(n)); }
    int Between(int lo, int hi) { return hi <= lo ? lo : lo + Below(hi - lo + 1); }
    bool Chance(double p) { return double(FGen() % 1000000) < p * 1000000.0; }
    template <class T>
    const T& Pick(const std::initializer_list<T>& list) {
        return *(list.begin() + Below(int(list.size())));
    }

    // A single-line text: empty, a word, a sentence, or hundreds of
    // characters; in Latin letters, wide letters, Cyrillic, Greek, Hebrew,
    // Arabic, CJK or a mix.
    QString Text() {
        int len;
        const int r = Below(100);
        if (r < 8)
            len = 0;
        else if (r < 40)
            len = Between(1, 12);
        else if (r < 75)
            len = Between(13, 70);
        else
            len = Between(71, 420);
        static const char16_t* const scripts[] = {
            u"abcdefghijklmnopqrstuvwxyz ABCDEFGHIJ0123456789.,:;-_=$()[]",
            u"WWWWWWMMMMMM@@@@",
            u"\u0430\u0431\u0432\u0433\u0434\u0435\u0436\u0437\u0438\u0439\u043a\u043b\u043c\u0416\u0429\u042e ",
            u"\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8\u03a9\u03a3 ",
            u"\u05d0\u05d1\u05d2\u05d3\u05d4\u05d5\u05d6\u05d7 ",
            u"\u0627\u0628\u062a\u062b\u062c\u062d\u062e\u062f\u0630 ",
            u"\u4e00\u4e8c\u4e09\u56db\u4e94\u6c34\u706b\u6728\u91d1\u571f\u65e5\u672c\u8a9e\u3042\u3044\u3046",
            u"iiiiilllll.....||||  ",
        };
        constexpr int kScripts = int(sizeof scripts / sizeof scripts[0]);
        const int main = Below(kScripts);
        const bool mixed = Chance(0.25);
        QString s;
        s.reserve(len);
        for (int i = 0; i < len; ++i) {
            const QString pool = QString::fromUtf16(scripts[mixed ? Below(kScripts) : main]);
            s += pool.at(Below(int(pool.size())));
        }
        return s;
    }

    QString FontName() {
        return Pick({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans Mono"),
                     QStringLiteral("Nimbus Sans"), QStringLiteral("Nimbus Roman")});
    }
    int FontSize() { return Chance(0.8) ? Between(6, 14) : Between(15, 36); }

    // A length in pixels from 1 to a screen, most often a few hundred.
    int Extent(int screen) {
        const int r = Below(100);
        if (r < 10)
            return Between(1, 20);
        if (r < 80)
            return Between(21, 600);
        return Between(601, screen);
    }

private:
    std::mt19937_64 FGen;
};

}  // namespace KalTest
