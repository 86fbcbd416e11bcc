#pragma once

#include <QObject>
#include <memory>

class frm_S_jakupjisi_list;
class frm_S_dayReport;

// The two full-screen windows that stay loaded for the whole run and bring each other to the front: the
// work order list (the main window) and the running job screen, made when first needed.
class MainWindows : public QObject {
    Q_OBJECT
  public:
    MainWindows();
    ~MainWindows() override;

    frm_S_jakupjisi_list* list() const { return list_.get(); }
    frm_S_dayReport* running();

  private:
    std::unique_ptr<frm_S_jakupjisi_list> list_;
    std::unique_ptr<frm_S_dayReport> running_;
};
