// The converter dialog on the Windows dialog manager: the dialog template of the resources, run
// by the dialog core.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog/converter_commands.h"
#include "dialog/dialog_batch.h"
#include "dialog/file_chooser.h"

/// The resource ids of the program icon and of the dialog template (converter_win32.rc).
inline constexpr int kIconResource = 101;
inline constexpr int kDialogResource = 102;

/// Registers the window class of the hidden owner window and creates that window, which is never
/// shown: the owner of the dialog.
HWND create_owner_window(HINSTANCE instance);

/// Runs the converter dialog modally under owner and returns its result: 0 for the Escape key
/// and the close box. started, when given, is called with the dialog's window once the dialog
/// shows its greeting (tests drive the dialog from there). Files dropped on the dialog, and the
/// paths given, convert as a batch on the dialog's worker thread, each file with batch_convert
/// (the product's conversion when empty), without a box. With gather, the paths
/// wait for those that further starts add (kAddPathsMessage) until none came for a moment, and
/// all convert as one batch; paths added later convert as a batch of their own.
INT_PTR run_converter_dialog(HINSTANCE instance, HWND owner, FileChooser& chooser,
                             ConverterCommands& commands,
                             const std::function<void(HWND)>& started = {},
                             const DialogBatch::Convert& batch_convert = {},
                             std::vector<std::string> paths = {}, bool gather = false);

/// The program's arguments after its name, in UTF-8, as the system's command line gives them.
std::vector<std::string> program_arguments();
