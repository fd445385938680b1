// Notice.cpp: a notification accessible that no widget draws.
#include "Notice.h"

#include <atk/atk.h>

namespace {

struct NoticeObject {
    AtkObject parent;
    gboolean showing;
};
struct NoticeObjectClass {
    AtkObjectClass parent;
};

// Only reads a flag, so it needs no guard. A screen reader ignores an object whose state set is
// empty, so the notice is always visible, and showing from the first time it is shown.
AtkStateSet* refStateSet(AtkObject* accessible) noexcept {
    AtkStateSet* states = atk_state_set_new();
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (reinterpret_cast<NoticeObject*>(accessible)->showing)
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    return states;
}

void initClass(gpointer klass, gpointer) noexcept {
    ATK_OBJECT_CLASS(klass)->ref_state_set = refStateSet;
}

GType noticeType() {
    static const GType type = [] {
        GTypeInfo info{};
        info.class_size = sizeof(NoticeObjectClass);
        info.class_init = initClass;
        info.instance_size = sizeof(NoticeObject);
        return g_type_register_static(ATK_TYPE_OBJECT, "TapwrightNotice", &info,
                                      static_cast<GTypeFlags>(0));
    }();
    return type;
}

} // namespace

Notice::Notice(AtkObject* parent, const std::string& text)
    : text_(text), accessible_(ATK_OBJECT(g_object_new(noticeType(), nullptr))) {
    atk_object_set_role(accessible_, ATK_ROLE_NOTIFICATION);
    atk_object_set_name(accessible_, text_.c_str());
    atk_object_set_parent(accessible_, parent);
}

Notice::~Notice() {
    g_object_unref(accessible_);
}

void Notice::show() {
    reinterpret_cast<NoticeObject*>(accessible_)->showing = TRUE;
    atk_object_notify_state_change(accessible_, ATK_STATE_SHOWING, TRUE);
}
