#pragma once

#include <optional>
#include <string_view>

#include <QString>

#include "core/stationing.h"

class QWidget;

namespace ferolin {

class Dialogs;

// Stations typed into a window and shown by it, through the break table of the moment.

// The continuous chainage of a station typed into a window. A station in a 长链's repeated stretch under
// one prefix, written without "#n", names two places: the user is asked which one, with a button for
// each that names its pass and its continuous chainage. None when the user cancels that question.
// Throws StationError for a text that is not a station and for one that names no place (a 短链's
// skipped numbers, a prefix the line does not use).
[[nodiscard]] std::optional<double> AskChainageOf(Dialogs& dialogs, QWidget* parent, const Stationing& stationing,
                                                  std::string_view text);

// A chainage typed into a window: without breaks a number of metres exactly as the windows always read
// it (TextToNumber, throwing ConversionError); with breaks a station, as AskChainageOf reads it.
[[nodiscard]] std::optional<double> TypedChainage(Dialogs& dialogs, QWidget* parent, const Stationing& stationing,
                                                  std::string_view text);

// A continuous chainage shown in a window with breaks: its station and the chainage itself,
// "K12+320.000#2（连续里程12365.678）" (the chainage rounded to the millimetre).
[[nodiscard]] QString StationAndChainage(const Stationing& stationing, double chainage);

}  // namespace ferolin
