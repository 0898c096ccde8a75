/*
 * Runs the main window's LandXML import and export on a LandXmlTarget, and returns at once while
 * the gate reports a long action. Import asks for a file and reads it and lists its alignments off
 * the window's thread, with the gauge running without a measure. It then has the user pick an
 * alignment when there are several, and imports it, asking again when the file's ends leave gaps.
 * Only then are the element table and, on request, the profile table replaced. Export checks the
 * tables, asks for the profile and a file name, and writes off the thread.
 */
#include "windows/main/landxml_actions.h"

#include <optional>

#include <QDialog>
#include <QProgressBar>
#include <QString>

#include "core/errors.h"
#include "core/profile/profile.h"
#include "core/table_problems.h"
#include "io/file_error.h"
#include "io/landxml_reader.h"
#include "io/landxml_writer.h"
#include "io/whole_file.h"
#include "ui/dialogs.h"
#include "ui/off_thread.h"
#include "windows/kit/controls.h"
#include "windows/kit/element_table_source.h"
#include "windows/kit/long_action.h"
#include "windows/kit/profile_table_source.h"
#include "windows/kit/text_table_model.h"
#include "windows/main/alignment_choice_dialog.h"

namespace ferolin {

namespace {

// Import and export share one LandXML filter, the xml extension and the same default file name;
// only the dialog title differs between them.
FileDialogOptions landXmlOptions(const QString& title) {
    FileDialogOptions o;
    o.title = title;
    o.filters = {{QStringLiteral("LandXML (*.xml)"), QStringLiteral("*.xml")}};
    o.defaultExtension = QStringLiteral("xml");
    o.defaultName = QStringLiteral("平曲线");
    return o;
}

}  // namespace

void ImportLandXml(const LandXmlTarget& t) {
    if (t.gate.running()) return;
    const auto file = t.dialogs.openFile(t.window, landXmlOptions(QStringLiteral("导入LandXML")));
    if (!file) return;

    // The held list joins both tables' changing controls with the two LandXML items, so neither
    // table can be edited and no second LandXML action can start while this one runs.
    std::vector<QObject*> held = t.elements.TableChangingControls();
    const std::vector<QObject*> profileControls = t.profile.TableChangingControls();
    held.insert(held.end(), profileControls.begin(), profileControls.end());
    held.insert(held.end(), t.actions.begin(), t.actions.end());
    const std::vector<TextTableModel*> tables{&t.elements.ElementTableModel(), t.profile.ProfileTableModel()};
    // busy is an optional so that reset() can end it before the tables are written; every earlier
    // return also ends it, through the optional's destructor.
    std::optional<LongAction> busy(std::in_place, t.gate, QStringLiteral("导入LandXML"), held, tables);
    // The file is read once, off the window's thread (a design file may carry megabytes of surfaces).
    const std::string name = QuotedFileName(file->string());
    // The gauge runs without a measure while the file is read; it is put back on every way out.
    const auto gaugeOn = [&t] {
        t.gauge->setRange(0, 0);
        t.gauge->show();
    };
    const auto gaugeOff = [&t] {
        t.gauge->hide();
        t.gauge->setRange(0, 100);
    };
    gaugeOn();
    struct Read {
        std::string bytes;
        std::vector<LandXmlAlignmentInfo> alignments;
    };
    // Only a FileError is caught here and that branch returns, so whenever control reaches the
    // code below, read holds a value.
    std::optional<Read> read;
    try {
        read = RunOffThread([&] {
            Read r;
            r.bytes = ReadWholeFile(*file, kMaxLandXmlBytes, "文件太大（超过64 MB），不是可以导入的LandXML文件");
            r.alignments = ListLandXmlAlignmentsIn(r.bytes, name);
            return r;
        });
    } catch (const FileError& e) {
        gaugeOff();
        t.dialogs.messageBox(t.window, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        return;
    }
    gaugeOff();

    std::string alignment;
    // With exactly one alignment listed it is taken without a question; with several, a cancelled
    // dialog or a negative choice returns with both tables untouched.
    if (read->alignments.size() > 1) {
        AlignmentChoiceDialog choice(read->alignments, t.window);
        t.dialogs.showModal(choice);
        if (choice.result() != QDialog::Accepted || choice.chosen() < 0) return;
        alignment = read->alignments[static_cast<std::size_t>(choice.chosen())].name;
    } else {
        alignment = read->alignments.front().name;
    }
    std::optional<LandXmlImport> result;
    LandXmlImportOptions options;
    // The import runs at most twice. The first try has acceptGaps false; a LandXmlGapError asks
    // the user, and a yes sets acceptGaps and loops. A gap error while acceptGaps is already true,
    // or a no, returns with the tables as they were.
    for (;;) {
        try {
            gaugeOn();
            result = RunOffThread([&] { return ImportLandXmlFrom(read->bytes, alignment, name, options); });
            gaugeOff();
            break;
        } catch (const LandXmlGapError& e) {
            // Ends that miss the file's: imported only on the user's word, with the gaps in the report.
            gaugeOff();
            if (options.acceptGaps ||
                !t.dialogs.askYesNo(
                    t.window, QStringLiteral("导入LandXML"),
                    QString::fromUtf8(e.what()) + QStringLiteral("\n\n是否仍然导入（差值将列在导入说明中）？"))) {
                return;
            }
            options.acceptGaps = true;
        } catch (const FileError& e) {
            gaugeOff();
            t.dialogs.messageBox(t.window, QStringLiteral("错误"), QString::fromUtf8(e.what()));
            return;
        }
    }
    // The long action ends before either table is replaced, because both table models were handed
    // to LongAction above.
    busy.reset();
    LandXmlImport& imported = *result;

    // Counted before the move below takes imported.elements away; it is one less than the table's
    // rows, so a 5-row table reports 4 elements.
    const int elementCount = imported.elements.rowCount() - 1;
    t.elements.ElementTableModel().replace(std::move(imported.elements));
    t.showImported(*file, imported.name);
    QString report = QStringLiteral("已从LandXML导入%1个线元").arg(elementCount);
    for (const std::string& note : imported.notes) report += QStringLiteral("\n") + ToQString(note);
    t.dialogs.message(t.window, report);
    // The profile is offered only when the file carried one for this alignment and a profile model
    // exists; a no leaves the profile table as it was.
    if (imported.profile && t.profile.ProfileTableModel() != nullptr) {
        const int pvis = CountPvis(*imported.profile);
        if (t.dialogs.askYesNo(
                t.window, QStringLiteral("导入LandXML"),
                QStringLiteral("文件中这条线路有竖曲线（%1个变坡点），是否填入竖曲线要素表？").arg(pvis))) {
            t.profile.replace(std::move(*imported.profile), *file);
        }
    }
}

void ExportLandXml(const LandXmlTarget& t) {
    // Both tables are checked before the save dialog opens, so a table with a problem never asks
    // for a file name.
    if (t.gate.running()) return;
    if (auto problem = ElementTableProblem(t.elements.ElementTable())) {
        t.dialogs.message(t.window, WithReason(QStringLiteral("平曲线参数有误，无法导出"), problem));
        return;
    }
    // A copy by value, so the writer thread reads this table and not the live model.
    const TextTable elements = t.elements.ElementTable();
    std::optional<TextTable> profile;
    if (t.profile.ProfileTableModel() != nullptr &&
        t.dialogs.askYesNo(t.window, QStringLiteral("导出LandXML"), QStringLiteral("是否同时导出竖曲线要素表？"))) {
        if (auto problem = ProfileTableProblem(t.profile.ProfileTable())) {
            t.dialogs.message(t.window, WithReason(QStringLiteral("竖曲线参数有误，无法导出"), problem));
            return;
        }
        profile = t.profile.ProfileTable();
    }
    const auto file = t.dialogs.saveFile(t.window, landXmlOptions(QStringLiteral("导出LandXML")));
    if (!file) return;
    // No table models are given here; only the two LandXML items are held while the file is
    // written.
    LongAction busy(t.gate, QStringLiteral("导出LandXML"), t.actions, {});
    try {
        // The profile pointer is null when the user declined or no profile model exists; the
        // file's stem goes in as the last argument.
        RunOffThread([&] { WriteLandXml(*file, elements, profile ? &*profile : nullptr, file->stem().string()); });
    } catch (const Error& e) {
        t.dialogs.messageBox(t.window, QStringLiteral("错误"), QString::fromUtf8(e.what()));
        return;
    }
    t.dialogs.message(t.window, QStringLiteral("已导出到") + FileNameOf(*file));
}

}  // namespace ferolin
