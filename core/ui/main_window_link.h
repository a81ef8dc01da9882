// What the tab pages may ask of Talvoro's main window.
#pragma once

namespace vessari {

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Recomputes the window title from the title buffer and the model's saved mark.
    virtual void UpdateTitle() = 0;
    // Deletes the settings file and writes it again from the settings record.
    virtual void SaveSettingsFile() {}
    // "Save as" with its file dialog; 0 when the system was saved. A window without files saves nothing.
    virtual int SaveSystemAs() { return 1; }
};

}  // namespace vessari
