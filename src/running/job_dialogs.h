#pragma once

class frm_S_dayReport;

// The dialogs the running screen opens for its job that belong to the folders built on it (defects, downtime,
// the inspection). The program installs them once at its start; the screen opens nothing until then.
class JobDialogs {
  public:
    virtual ~JobDialogs() = default;
    // Modal: returns once the operator closed it; a save changes the screen's job through the screen.
    virtual void openDefects(frm_S_dayReport& screen) = 0;
    virtual void openDowntime(frm_S_dayReport& screen) = 0;
    // The inspection screen stays open beside the running screen.
    virtual void openInspection(frm_S_dayReport& screen) = 0;
};

// Not owned: the dialogs live as long as the program.
void SetJobDialogs(JobDialogs* dialogs);
JobDialogs* InstalledJobDialogs();
