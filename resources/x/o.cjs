/* Folioweld's skin: a Qt style sheet read at start-up from x/o.cjs beside the
   program. Delete the file for the plain design look. */
QPushButton {
    color: #1d2b3a;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f7f9fc, stop: 1 #dde4ee);
    border: 1px solid #8a9bb0;
    border-radius: 4px;
    padding: 2px 6px;
}
QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #e6eef8);
    border-color: #e8781e;
}
QPushButton:pressed {
    background-color: #cfd8e4;
}
QPushButton#PushButton2 {
    color: #ffffff;
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f08a33, stop: 1 #d9661a);
    border-color: #b4520f;
}
QGroupBox {
    border: 1px solid #8a9bb0;
    border-radius: 4px;
    margin-top: 8px;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 8px;
    padding: 0 3px;
}
QTreeView, QLineEdit {
    background: #ffffff;
    border: 1px solid #8a9bb0;
    selection-background-color: #2f5d8a;
}
QProgressBar {
    border: 1px solid #8a9bb0;
    border-radius: 4px;
    background: #ffffff;
    text-align: center;
}
QProgressBar::chunk {
    background-color: #e8781e;
}
