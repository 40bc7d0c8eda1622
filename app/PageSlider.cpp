#include "PageSlider.h"

#include "ui_MainWindow.h"

#include <QPropertyAnimation>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>

PageSlider::PageSlider(Ui_MainWindow& ui)
    : m_ui(ui)
{
    QFrame* chooser = m_ui.frameChoseContent;
    QFrame* recording = m_ui.frameAVContent;
    // The skin gives the pages a fixed size; without one they keep what their contents ask.
    const bool fixedSize = chooser->minimumSize() == chooser->maximumSize();
    const QSize page = fixedSize ? chooser->size() : chooser->sizeHint().expandedTo(recording->sizeHint());
    const int width = page.width();
    const int height = page.height();
    // Only the state machine places the pages from now on: a layout would put them back.
    m_ui.horizontalLayout_18->removeWidget(chooser);
    m_ui.horizontalLayout_18->removeWidget(recording);
    m_ui.frameContent->setFixedSize(page);
    chooser->setGeometry(0, 0, width, height);
    recording->setGeometry(width, 0, width, height);

    auto* machine = new QStateMachine(this);
    auto* choseState = new QState(machine);
    choseState->assignProperty(chooser, "geometry", QRect(0, 0, width, height));
    choseState->assignProperty(recording, "geometry", QRect(width, 0, width, height));
    auto* recordState = new QState(machine);
    recordState->assignProperty(chooser, "geometry", QRect(-width, 0, width, height));
    recordState->assignProperty(recording, "geometry", QRect(0, 0, width, height));

    QSignalTransition* toRecordingPage = choseState->addTransition(this, &PageSlider::toRecording, recordState);
    QSignalTransition* toChooserPage = recordState->addTransition(this, &PageSlider::toChooser, choseState);
    for (QSignalTransition* transition : { toRecordingPage, toChooserPage }) {
        transition->addAnimation(new QPropertyAnimation(chooser, "geometry", transition));
        transition->addAnimation(new QPropertyAnimation(recording, "geometry", transition));
    }
    machine->setInitialState(choseState);
    machine->start();

    // The page off screen takes no focus and no keys: a Tab must not reach the hidden inputs.
    recording->setEnabled(false);
    connect(this, &PageSlider::toRecording, this, [chooser, recording] {
        recording->setEnabled(true);
        chooser->setEnabled(false);
    });
    connect(this, &PageSlider::toChooser, this, [chooser, recording] {
        chooser->setEnabled(true);
        recording->setEnabled(false);
    });
}

void PageSlider::savePositions()
{
    m_chooserPos = m_ui.frameChoseContent->pos();
    m_recordingPos = m_ui.frameAVContent->pos();
}

void PageSlider::restorePositions()
{
    m_ui.frameChoseContent->move(m_chooserPos);
    m_ui.frameAVContent->move(m_recordingPos);
}
