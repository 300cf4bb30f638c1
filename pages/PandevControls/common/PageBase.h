#pragma once
// What every page of the DTM shares: the objects it takes from its DTM when the frame opens it,
// the data-set lock it holds while it may edit, the button bar at its foot, its help window, and
// the steps of opening and release. A page derives from it, builds its controls, and calls the
// steps of Init and PrepareToRelease in its own documented order.
//
// The frame owns the page and the DTM. The page refers to its DTM weakly, holds the kernel and
// the objects the kernel hands out until its release drops them, and connects its handlers
// through connectHandler, which holds the page weakly: once the release began, or the page is
// gone, a handler returns at once.

#include "fdt/IDtmActiveXControl.h"
#include "ui/ButtonControl.h"
#include "ui/UserControl.h"

#include "com/Error.h"
#include "com/Event.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm {
class FunctionManager;
class Main;
class ParameterManager;
} // namespace PandevDtm
namespace PandevTables {
class Server;
}
namespace plinth {
class DtmControlSupport;
class PlinthDtmMain;
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace xml {
class SchemaCache;
}

namespace PandevControls {

class PageBase : public ui::UserControl, public fdt::IDtmActiveXControl {
public:
    // The lock message: this text, then the name of the user who holds the data set.
    static constexpr int16_t kLockedByText = 1311;
    // The name of the button bar on every page's form.
    static constexpr const char* kButtonBarName = "ButtonControl";

    ~PageBase() override;

    // The button bar built by addButtonBar; nothing before.
    const std::shared_ptr<ui::ButtonControl>& buttonBar() const { return m_objButtonControl; }
    bool releasing() const { return m_bReleasing; }
    bool dataSetIsLocked() const { return m_bDataSetIsLocked; }
    int32_t helpWindow() const { return m_lHelpWindow; }
    // A handler's failure, on the status line and in the debugger output.
    void tellHandlerFailure(const com::Error& failure);

protected:
    PageBase();

    // The bar at the foot of the form, named "ButtonControl"; a page adds it while it builds.
    void addButtonBar();

    // --- the steps of Init ---
    // Clears the releasing flag.
    void beginInit();
    // Keeps the DTM and takes its kernel; raises 91 when the object is no DTM of this system.
    void takeDtm(const std::weak_ptr<com::Object>& dtm);
    // The kernel's control support and resource server, the resource base path, the invoke id.
    void takeControlSupport(const std::string& invokeId);
    // A schema cache of the page's own on the frame's schema folder, with the parameter list's
    // schema and the page's further schemas (paths below the program folder, "\..\XML\X.xml").
    void createSchemaCache(std::initializer_list<std::string_view> furtherSchemas = {});
    // The HART common tables, for pages that show their texts.
    void createTableServer();
    // The kernel's parameter and function managers and its user-message service.
    void takeManagers();
    // Asks for the data-set lock; m_bDataSetIsLocked is true when it was refused.
    void lockDataSet();
    // SetResourceServer, Visible, SetButtonsVisible, SetSize, ShowUserInfo and, when asked,
    // ShowProjectInfo.
    void setUpButtonBar(bool ok, bool cancel, bool apply, bool close, bool showProjectInfo);
    // Fields read-only and Apply disabled unless the page holds the lock and the user level is
    // one the page admits.
    void applyEditableRule();
    void localize();
    void localizeTabs();
    void controlOpened();

    // --- the steps of PrepareToRelease ---
    // From here on every handler returns at once.
    void beginRelease();
    // Closes the help windows when the page ever opened one.
    void closeHelp();
    // Every control of the form, then the page; a control that refuses is passed over.
    void disableControls();
    void controlReleased();
    // Gives back exactly the locks this page was granted.
    void giveBackLocks();
    void releaseButtons();
    // Drops the handlers' connections and every object the page holds.
    void dropReferences();

    // --- what pages do alike ---
    // The text of a resource id in the user's language.
    std::string text(int16_t id) const;
    // The bar's status line says once that the data set is incomplete when a value of the names,
    // all shown by the page, was never read from the device (ShownOriginOf).
    static constexpr int16_t kIncompleteDataSetText = 1668;
    void tellIfIncomplete(std::initializer_list<std::string_view> names);
    long userLevel() const;
    // Whether the user level lets the user edit on this page; none by default.
    virtual bool admitsEditing(long userLevel) const;
    // Text boxes unlocked on the window background, or locked on the button face.
    virtual void setFieldsEditable(bool editable);
    void closeRequest();
    // Opens the page's help (the pages' help file at the context id) and keeps its window.
    void showHelp(int32_t contextId);

    // An editing page's handlers of the kernel's LockDataSet and UnlockDataSet.
    void connectLockHandlers();
    // Default handlers of editing pages: the lock message, read-only fields and Apply off; and,
    // when the lock comes back for an admitted user, the reverse.
    virtual void m_objPlinthDtm_LockDataSet(const std::string& userName);
    virtual void m_objPlinthDtm_UnlockDataSet(const std::string& userName);

    // Connects a handler of the page to an event. The connection holds the page weakly, lives
    // until the release drops it, and the handler returns at once while the page releases.
    // A handler that fails tells it on the page: raised, the failure would reach whoever raised
    // the event, and fail the DTM's own step (a document taken, an upload) that told the page.
    template <class Page, class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (Page::*handler)(Params...)) {
        std::weak_ptr<Page> weak = std::dynamic_pointer_cast<Page>(shared_from_this());
        m_connections.push_back(event.connect([weak, handler](Args... args) {
            const auto page = weak.lock();
            if (!page || page->releasing())
                return;
            if (const auto failure = com::trap([&] { ((*page).*handler)(args...); }))
                page->tellHandlerFailure(*failure);
        }));
    }

    std::weak_ptr<PandevDtm::Main> m_objDtm;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::DtmControlSupport> m_objDtmControlSupport;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::string m_sResourceBasePath;
    std::string m_sInvokeId;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::shared_ptr<PandevDtm::ParameterManager> m_objParameterManager;
    std::shared_ptr<PandevDtm::FunctionManager> m_objFunctionManager;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<PandevTables::Server> m_objTableServer;
    std::shared_ptr<ui::ButtonControl> m_objButtonControl;
    bool m_bDataSetIsLocked = true;
    bool m_bReleasing = false;
    bool m_bToldIncomplete = false;
    int32_t m_lHelpWindow = 0;

private:
    std::vector<com::Connection> m_connections;
    // The data-set locks the parameter manager granted this page and it has not given back.
    int m_iGrantedLocks = 0;
};

} // namespace PandevControls
