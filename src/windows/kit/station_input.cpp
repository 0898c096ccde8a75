/*
 * Turns typed stations into continuous chainages. Without breaks the text is read as a number;
 * otherwise the station is looked up in the break table, and when a long-chain overlap gives it
 * several places, the user picks one from a list.
 */
#include "windows/kit/station_input.h"

#include <vector>

#include "core/numbers.h"
#include "ui/dialogs.h"
#include "windows/kit/controls.h"

namespace ferolin {

namespace {

QString chainageText(double chainage) { return ToQString(NumberToText(Round3(chainage))); }

}  // namespace

std::optional<double> AskChainageOf(Dialogs& dialogs, QWidget* parent, const Stationing& stationing,
                                    std::string_view text) {
    const StationText station = ParseStation(text);
    const std::vector<double> places = stationing.chainagesOf(station);
    // One place is returned without asking.
    if (places.size() == 1) return places.front();
    // The station is written back with the prefix as typed, or with the prefix at the first place
    // when none was typed.
    const QString written = ToQString(FormatStation(
        station.prefix.empty() ? stationing.placeAt(places.front()).prefix : station.prefix, station.value));
    QString question = QStringLiteral("桩号%1在长链重复的一段内，有%2处：").arg(written).arg(places.size());
    std::vector<QString> choices;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const QString pass = i == 0 ? QStringLiteral("断链前") : QStringLiteral("断链后");
        // With exactly two places they are named before and after the break; with more, they are
        // only numbered. For three places the list runs 第1处 to 第3处 and the hint reads #1到#3.
        const QString name = places.size() == 2 ? QStringLiteral("第%1处（%2）").arg(i + 1).arg(pass)
                                                : QStringLiteral("第%1处").arg(i + 1);
        question += QStringLiteral("\n%1：%2#%3，连续里程%4")
                        .arg(name, written, QString::number(i + 1), chainageText(places[i]));
        choices.push_back(QStringLiteral("第%1处（连续里程%2）").arg(i + 1).arg(chainageText(places[i])));
    }
    const QString last = QStringLiteral("#%1").arg(places.size());
    question += QStringLiteral("\n请选择是哪一处（在桩号后写#1%1%2即不再询问）。")
                    .arg(places.size() == 2 ? QStringLiteral("或") : QStringLiteral("到"), last);
    const std::optional<int> chosen = dialogs.askChoice(parent, QStringLiteral("桩号有多处"), question, choices);
    // A cancelled choice or an index out of range gives no chainage.
    if (!chosen || *chosen < 0 || static_cast<std::size_t>(*chosen) >= places.size()) return std::nullopt;
    return places[static_cast<std::size_t>(*chosen)];
}

std::optional<double> TypedChainage(Dialogs& dialogs, QWidget* parent, const Stationing& stationing,
                                    std::string_view text) {
    // Without breaks the text is taken as a plain continuous chainage, and no dialog is shown.
    if (!stationing.hasBreaks()) return TextToNumber(text);
    return AskChainageOf(dialogs, parent, stationing, text);
}

// Gives the station label followed by the continuous chainage in full-width brackets.
QString StationAndChainage(const Stationing& stationing, double chainage) {
    return ToQString(stationing.label(chainage)) + QStringLiteral("（连续里程") + chainageText(chainage) +
           QStringLiteral("）");
}

}  // namespace ferolin
