// Starts the control page once every script of the page is in.
CorvApp.boot(window, document);
