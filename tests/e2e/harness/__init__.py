"""What every end-to-end test of the program shares: bounded waits, processes
ended by their id, the display, the session bus, the scripted balance
server, Wine's prefix and desktop with the probe, and the failure dump."""
