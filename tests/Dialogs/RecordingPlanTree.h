/*
 * Keeps in memory what plan tree code does to its control and its views, so that tests can inspect
 * the outcome without a window. CRecordingPlanTree holds each item in one map and the ordered
 * children of each parent in another; InsertItem and DeleteItem must keep the two in step. Expand
 * hands control to the item's node, which calls back into the tree to insert its children.
 * CRecordingFrameView appends each notification to a list in order of arrival.
 */
#pragma once
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Dialogs/GraphicsFrameModel.h"
#include "Dialogs/PlanTreeNodes.h"

// A tree control kept in memory: every item with its parent, data and
// expansion, and the children of each item in order.
class CRecordingPlanTree final : public IPlanTree
{
public:
    struct SItem
    {
        TreeItem parent = kNoTreeItem;
        STreeItemData data;
        bool expanded = false;
    };

    TreeItem InsertItem(TreeItem parent, TreeItem after, const STreeItemData& data) override
    {
        // Handles count up from 1 and are not reused after a deletion, so a stale handle cannot
        // come to mean a newer item.
        const TreeItem item = ++m_next;
        m_items[item] = {parent, data, false};
        std::vector<TreeItem>& siblings = m_children[parent];
        if (after == kTreeItemFirst) {
            siblings.insert(siblings.begin(), item);
        } else {
            // A sibling that is not found, which includes any other special value of after, means
            // append: with children 1 and 2, after = 1 gives 1, 3, 2, and an unknown one gives 1,
            // 2, 3.
            const auto found = std::find(siblings.begin(), siblings.end(), after);
            siblings.insert(found == siblings.end() ? siblings.end() : found + 1, item);
        }
        return item;
    }
    void DeleteItem(TreeItem item) override
    {
        // Iterates over a copy, because each recursive call erases the child from this very
        // vector.
        for (TreeItem child : std::vector<TreeItem>(m_children[item]))
            DeleteItem(child);
        m_children.erase(item);
        // The parent is looked up in m_items, so the item's own entry has to go last.
        std::erase(m_children[m_items[item].parent], item);
        m_items.erase(item);
        // Descendants count too: deleting an item with two leaf children adds 3.
        ++deletions;
    }
    bool IsExpanded(TreeItem item) const override
    {
        const auto found = m_items.find(item);
        return found != m_items.end() && found->second.expanded;
    }
    TreeItem FirstChild(TreeItem item) const override
    {
        const auto found = m_children.find(item);
        // Deleting the last child leaves an empty vector behind, so a parent's entry in the map
        // does not prove that it has children.
        return found == m_children.end() || found->second.empty() ? kNoTreeItem
                                                                  : found->second.front();
    }
    TreeItem NextSibling(TreeItem item) const override
    {
        const std::vector<TreeItem>& siblings = Children(m_items.at(item).parent);
        const auto found = std::find(siblings.begin(), siblings.end(), item);
        return found == siblings.end() || found + 1 == siblings.end() ? kNoTreeItem : *(found + 1);
    }
    TreeItem Parent(TreeItem item) const override { return m_items.at(item).parent; }
    CEntityNode* ItemNode(TreeItem item) const override { return m_items.at(item).data.node; }
    void SetChildrenIndicator(TreeItem item, bool hasChildren) override
    {
        m_items.at(item).data.hasChildren = hasChildren;
    }
    void SetStateImage(TreeItem item, std::int32_t stateImage) override
    {
        m_items.at(item).data.stateImage = stateImage;
    }
    void SetItemText(TreeItem item, const CString& text) override
    {
        m_items.at(item).data.text = text;
    }

    // Expands the item as a user would: its node inserts its children.
    void Expand(CEntityDatabase& database, TreeItem item)
    {
        // Set before the node runs, so a node that asks IsExpanded while inserting gets true.
        m_items.at(item).expanded = true;
        m_items.at(item).data.node->InsertChildItems(database, *this, item);
    }
    const std::vector<TreeItem>& Children(TreeItem item) const
    {
        // Static, so the reference returned for a childless item stays valid after the call.
        static const std::vector<TreeItem> none;
        const auto found = m_children.find(item);
        return found == m_children.end() ? none : found->second;
    }
    std::vector<CEntityKey> ChildKeys(TreeItem item) const
    {
        std::vector<CEntityKey> keys;
        for (TreeItem child : Children(item))
            keys.push_back(m_items.at(child).data.node->GetKey());
        return keys;
    }
    const SItem& Item(TreeItem item) const { return m_items.at(item); }
    std::size_t Size() const { return m_items.size(); }

    int deletions = 0;

private:
    TreeItem m_next = 0;
    std::map<TreeItem, SItem> m_items;
    std::map<TreeItem, std::vector<TreeItem>> m_children;
};

// A view that records the hints and show calls it gets.
class CRecordingFrameView final : public IFrameView
{
public:
    void OnUpdate(IFrameView*, std::int32_t hint, CEntityNode* node) override
    {
        // Stores the key instead of the pointer, so the record stays readable after the node is
        // destroyed; a null node is recorded as kNoEntity.
        hints.emplace_back(hint, node ? node->GetKey() : kNoEntity);
    }
    void ShowNode(CEntityNode& node, bool show) override
    {
        shows.emplace_back(node.GetKey(), show);
    }
    void OnGeometryChanged(CEntityKey geometry) override { geometryChanges.push_back(geometry); }

    std::vector<std::pair<std::int32_t, CEntityKey>> hints;
    std::vector<std::pair<CEntityKey, bool>> shows;
    std::vector<CEntityKey> geometryChanges;
};
