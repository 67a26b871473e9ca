/*
 * Switches body highlights on and off for the selection, for whole animations or for single
 * bodies. The selection methods share one loop that hands each animation and body id to a small
 * lambda, and the highlight state itself is changed by the animation's own methods.
 */
#include "scene/ZagScene.h"

#include "drawing/ZagBody.h"

#include <algorithm>

namespace {

// op(animation, body id) for each selected pair with a body, in list order.
template <typename F>
void forSelected(const ZtDArray<ZagAnimBody_t>& selection, const F& op) {
    for (int i = 0; i < selection.count; ++i) {
        const ZagAnimBody_t& p = selection.items[i];
        // A pair lacking either pointer is skipped, while a pair listed twice gets the operation
        // twice.
        if (p.anim && p.body)
            op(p.anim, p.body->id());
    }
}

}  // namespace

void ZagScene::highlightSelection() {
    forSelected(selection, [](ZagAnim* a, int id) { a->addHighlight(id); });
}

void ZagScene::unhighlightSelection() {
    forSelected(selection, [](ZagAnim* a, int id) { a->removeHighlight(id); });
}

void ZagScene::highlightSelectionWithAncestors() {
    forSelected(selection, [](ZagAnim* a, int id) { a->highlightBodyAndAncestors(id); });
}

void ZagScene::highlightSelectionWithDescendants() {
    forSelected(selection, [](ZagAnim* a, int id) { a->highlightBodyAndDescendants(id); });
}

void ZagScene::unhighlightSelectionWithDescendants() {
    forSelected(selection, [](ZagAnim* a, int id) { a->unhighlightBodyAndDescendants(id); });
}

void ZagScene::highlightSelectionMoverChains() {
    forSelected(selection, [](ZagAnim* a, int id) { a->highlightMoverChain(id); });
}

void ZagScene::unhighlightSelectionMoverChains() {
    forSelected(selection, [](ZagAnim* a, int id) { a->unhighlightMoverChain(id); });
}

void ZagScene::highlightAllButCurrent() {
    // The last selected pair counts only while the selection is non-empty; otherwise no highlight
    // changes.
    if (selection.count > 0 && lastSelectedAnim && lastSelectedBody)
        lastSelectedAnim->highlightAllBodiesExcept(lastSelectedBody->id());
}

void ZagScene::highlightAll(ZagAnim* animation, bool recursive) {
    animation->highlightAllBodies(recursive);
}

void ZagScene::unhighlightAll(ZagAnim* animation, bool recursive) {
    animation->unhighlightAllBodies(recursive);
}

void ZagScene::unhighlightChildren() {
    // The true makes each call recursive; the scene's own bodies are not addressed here.
    for (ZagAnim* child : children)
        child->unhighlightAllBodies(true);
}

void ZagScene::highlightBodyOf(ZagAnim* animation, int bodyId) {
    // Only direct children pass, so a deeper descendant is ignored. The pointer is compared before
    // it is used, so one that is not in the list is never dereferenced.
    if (std::find(children.begin(), children.end(), animation) != children.end())
        animation->addHighlight(bodyId);
}

void ZagScene::unhighlightBodyOf(ZagAnim* animation, int bodyId) {
    if (std::find(children.begin(), children.end(), animation) != children.end())
        animation->removeHighlight(bodyId);
}
