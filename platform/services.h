// Every platform component the program uses, handed to the main window.
#pragma once

namespace folioweld::platform {

class Desktop;
class FolderDialog;
class InputBox;
class MessageBox;
class OpenFileDialog;
class PointerPosition;
class RandomDraw;
class SettingsLocation;

struct Services {
    MessageBox &messages;
    InputBox &input;
    OpenFileDialog &openFiles;
    FolderDialog &folders;
    Desktop &desktop;
    RandomDraw &random;
    PointerPosition &pointer;
    SettingsLocation &settingsLocation;
};

} // namespace folioweld::platform
