#include "app/windows/window_registry.h"

#include <QPalette>

#include "app/filing/folder_tree_stand_in.h"

namespace velmarq::app {

CEmptyView::CEmptyView(QWidget* parent) : QWidget(parent) {
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

CNavigationPaneStandIn::CNavigationPaneStandIn(QWidget* parent) : QWidget(parent) {}

CFrameWindowRegistry& CFrameWindowRegistry::instance() {
    static CFrameWindowRegistry registry;
    return registry;
}

void CFrameWindowRegistry::Register(int id, FrameViewFactory factory) {
    if (id >= 0 && id < kFrameWindowCount)
        m_views[static_cast<std::size_t>(id)] = std::move(factory);
}

void CFrameWindowRegistry::RegisterNavigationPane(NavigationPaneFactory factory) {
    m_navigationPane = std::move(factory);
}

void CFrameWindowRegistry::RegisterFolderTree(FolderTreeFactory factory) {
    m_folderTree = std::move(factory);
}

void CFrameWindowRegistry::RegisterItemPreview(ItemPreviewKind kind, ItemPreviewFactory factory) {
    m_itemPreviews[static_cast<std::size_t>(kind)] = std::move(factory);
}

void CFrameWindowRegistry::RegisterMessagePreview(MessagePreviewFactory factory) {
    m_messagePreview = std::move(factory);
}

void CFrameWindowRegistry::RegisterSearchDialog(SearchDialogFactory factory) {
    m_searchDialog = std::move(factory);
}

void CFrameWindowRegistry::Clear() {
    m_views = {};
    m_navigationPane = nullptr;
    m_folderTree = nullptr;
    m_itemPreviews = {};
    m_messagePreview = nullptr;
    m_searchDialog = nullptr;
}

IFrameView* CFrameWindowRegistry::Make(int id, IViewFrame& frame) const {
    IFrameView* view = nullptr;
    if (id >= 0 && id < kFrameWindowCount && m_views[static_cast<std::size_t>(id)])
        view = m_views[static_cast<std::size_t>(id)](frame);
    return view ? view : new CEmptyView;
}

INavigationPane* CFrameWindowRegistry::MakeNavigationPane(IViewFrame& frame) const {
    INavigationPane* pane = m_navigationPane ? m_navigationPane(frame) : nullptr;
    return pane ? pane : new CNavigationPaneStandIn;
}

IFolderTree* CFrameWindowRegistry::MakeFolderTree(IFolderTreeHost& host) const {
    IFolderTree* tree = m_folderTree ? m_folderTree(host) : nullptr;
    return tree ? tree : new CFolderTreeStandIn(host);
}

QDialog* CFrameWindowRegistry::MakeItemPreview(ItemPreviewKind kind, IViewFrame& frame,
                                               IPreviewLoader& loader, engine::ItemHandle item,
                                               QWidget* parent) const {
    const auto& factory = m_itemPreviews[static_cast<std::size_t>(kind)];
    return factory ? factory(frame, loader, item, parent) : nullptr;
}

QDialog* CFrameWindowRegistry::MakeMessagePreview(IViewFrame& frame, IPreviewLoader& loader,
                                                  const ItemSummaryRecord& hit,
                                                  QWidget* parent) const {
    return m_messagePreview ? m_messagePreview(frame, loader, hit, parent) : nullptr;
}

QDialog* CFrameWindowRegistry::MakeSearchDialog(IViewFrame& frame, QWidget* parent) const {
    return m_searchDialog ? m_searchDialog(frame, parent) : nullptr;
}

}  // namespace velmarq::app
