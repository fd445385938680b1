// TButton.cpp: a GtkButton.
#include "TButton.h"

#include <gtk/gtk.h>

#include "FrameHold.h"
#include "Guard.h"

TButton::TButton(TForm* owner)
    : TControl(owner, gtk_button_new_with_label("")),
      crossings_(std::make_unique<FrameHold>(Handle(), FrameHold::Kind::Crossing)) {
    g_signal_connect(Handle(), "clicked", G_CALLBACK(onClicked), this);
}

// Defined here, where FrameHold is complete, as the unique_ptr's deleter needs.
TButton::~TButton() = default;

void TButton::SetCaption(const std::string& Caption) {
    if (Caption == caption_)
        return;
    caption_ = Caption;
    gtk_button_set_label(GTK_BUTTON(Handle()), caption_.c_str());
}

void TButton::Click() {
    // Emits "clicked", so OnClick runs through onClicked as for a real click.
    gtk_button_clicked(GTK_BUTTON(Handle()));
}

void TButton::onClicked(GtkWidget*, void* self) noexcept {
    // An exception must not unwind into GTK's C frames; at the noexcept it would end the process.
    runGuarded([&] {
        auto* button = static_cast<TButton*>(self);
        if (button->OnClick)
            button->OnClick(button);
    });
}
