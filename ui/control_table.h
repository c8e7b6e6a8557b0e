#pragma once
// The window's controls as laid out: name, kind, parent, place, size and
// initial text. The window is built from this table and nothing else, so the
// layout can be read (and changed) in one place.

#include <QByteArray>
#include <QRect>
#include <QStringList>
#include <vector>

namespace zel::ui {

// The kinds of control; the three edit boxes each have a class of their own.
enum class ControlKind {
  MonitorBox,     // edit box: the multi-line, read-only log
  TitleBox,       // edit box: one line
  RecipientsBox,  // edit box: multi-line, limited to 300 characters
  ProgressBar,
  Label,           // one line, centred vertically
  MultiLineLabel,  // several lines from the top
  Button,
  Hyperlink,
  GroupBox,
  ComboBox,
  SerialPort,  // no widget: the serial component, a QObject child of its group
  FileDialog,  // no widget: the picture dialog, a QObject child of its group
};

enum class ControlParent { Window, SerialGroup, MmsGroup };

struct ControlRow {
  const char* name;  // UTF-8; becomes the objectName
  ControlKind kind;
  ControlParent parent;
  QRect geometry;          // relative to the parent's client area; empty for non-widgets
  QByteArray initialText;  // GBK; empty where the control starts without text
};

// In creation order: parents come before their children.
const std::vector<ControlRow>& ControlTable();

// The row of the named control, or null.
const ControlRow* FindControlRow(const char* name);

// The group boxes that ControlParent::SerialGroup and ::MmsGroup stand for.
inline constexpr char kSerialGroupName[] = "分组框1";
inline constexpr char kMmsGroupName[] = "分组框2";

// The entries of the two combo boxes, in the order they are offered.
struct ComboEntries {
  const char* name;
  QStringList entries;
};
const std::vector<ComboEntries>& ComboTable();

// The client area: a classic frame (3 px borders, 22 px title bar) around it
// gives the 625 × 413 outer size, and it holds every control (they reach
// x = 613, y = 377).
inline constexpr int kClientWidth = 619;
inline constexpr int kClientHeight = 385;
inline constexpr int kOuterWidth = 625;
inline constexpr int kOuterHeight = 413;

// The maker's address behind the hyperlink.
inline constexpr char kMakerAddress[] = "https://zelmoran.example.org";

}  // namespace zel::ui
