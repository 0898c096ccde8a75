#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QObject;
class QProgressBar;
class QWidget;

namespace ferolin {

class Dialogs;
class ElementTableSource;
class LongActionGate;
class ProfileTableSource;

// What the main window's LandXML items work on. Everything must outlive the action.
struct LandXmlTarget {
    QWidget* window = nullptr;  // the dialogs and messages are shown over it
    Dialogs& dialogs;
    LongActionGate& gate;
    ElementTableSource& elements;   // the alignment's element table
    ProfileTableSource& profile;    // the profile table (filled on request when a window edits it)
    QProgressBar* gauge = nullptr;  // runs without a measure while a file is read
    std::vector<QObject*> actions;  // the import and export items: each action holds both
    // Shows the file an alignment was imported from, and the alignment's name when it has one, once the
    // alignment is in the element table.
    std::function<void(const std::filesystem::path& file, const std::string& alignmentName)> showImported;
};

// 导入LandXML: asks for a file, reads it off the window's thread (an alignment chosen from a list when it holds
// several), puts the alignment into the element table and, on request, its profile into the profile table.
// Does nothing while a long action runs. A file that cannot be read: a message box with the reason; the
// tables stay as they were.
void ImportLandXml(const LandXmlTarget& target);

// 导出LandXML: the element table (and on request the profile table) written to a file the user names, off the
// window's thread. Does nothing while a long action runs; a table with a problem is named and not written.
void ExportLandXml(const LandXmlTarget& target);

}  // namespace ferolin
